#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv::cli {

// Exit codes: 0 success, 1 the operation refused or failed, 2 a usage error.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

// Thrown by argument parsing; main prints the message on stderr and exits 2.
struct UsageError {
    std::string message;
};

struct Command {
    std::string name;
    std::string summary;  // one line for --help
    std::string usage;    // the verb's own usage lines
    std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)> run;
};

// A tiny option reader over "--name value" and "--flag" arguments.
class ArgReader {
public:
    explicit ArgReader(std::vector<std::string> args) : args_(std::move(args)) {}
    // Removes "--name VALUE" and returns VALUE; UsageError when VALUE is missing.
    std::optional<std::string> take_value(std::string_view name);
    // Removes "--name" and returns whether it was there.
    bool take_flag(std::string_view name);
    // Removes "--name [VALUE]": nullopt when absent, "" when given without a value.
    std::optional<std::string> take_optional_value(std::string_view name);
    // Removes and returns the next positional argument.
    std::optional<std::string> take_positional();
    // UsageError for anything left over.
    void finish() const;

private:
    std::vector<std::string> args_;
};

// "--name N" as a draw number (a whole number from 1); UsageError otherwise.
std::optional<std::int64_t> take_draw_number(ArgReader& reader, std::string_view name);

// "--game NAME" validated against the game names (UsageError otherwise); default Saturday Lotto.
std::string take_game(ArgReader& reader);

}  // namespace bv::cli
