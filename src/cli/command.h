#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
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

// The options of one verb, read by CLI11 as users type them: "--name value" and
// "--name=value", a lone "-" as a value, "--" before positional arguments. Each
// declaration returns where its value lands once parse() has run; the help is the verb's
// own usage text, so CLI11's help flag is off.
class VerbOptions {
public:
    VerbOptions();
    ~VerbOptions();
    VerbOptions(const VerbOptions&) = delete;
    VerbOptions& operator=(const VerbOptions&) = delete;

    // "--game NAME" in any letter case, given back as the catalogue spells it; default
    // Saturday Lotto.
    const std::string& game();
    const bool& flag(const std::string& name);
    const std::optional<std::string>& value(const std::string& name);
    // "--name [VALUE]": nullopt when absent, "" when given without a value.
    const std::optional<std::string>& optional_value(const std::string& name);
    // "--name N" as a draw number (a whole number from 1).
    const std::optional<std::int64_t>& draw_number(const std::string& name);
    // The next positional argument, in declaration order.
    const std::optional<std::string>& positional(const std::string& name);

    // UsageError for an unknown option, a missing value or an argument left over.
    void parse(const std::vector<std::string>& args);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether a path names a stream (/dev/stdout, a pipe, a terminal) rather than a file to
// replace: "-" and such paths are written as they are.
bool names_a_stream(const std::string& path);
// Writes text to standard output for "-", else into the stream the path names; throws
// IoError when it cannot.
void write_to_stream(const std::string& path, const std::string& text, std::ostream& out);

// The catalogue's name of a game typed in any letter case; UsageError naming the games
// (and the likeliest one) otherwise.
std::string canonical_game(const std::string& typed);

}  // namespace bv::cli
