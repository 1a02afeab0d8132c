#include "cli/command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <deque>
#include <fstream>
#include <ostream>

#include "common/errors.h"
#include "common/text.h"
#include "engine/game_rules.h"

namespace bv::cli {

namespace {

// Letters only, lower case: "oz lotto", "OzLotto" and "ozlotto" are one game.
std::string letters_of(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string game_list() {
    std::vector<std::string> names(GAME_NAMES.begin(), GAME_NAMES.end());
    return join(names, ", ");
}

std::int64_t read_draw_number(const std::string& name, const std::string& value) {
    std::int64_t number = 0;
    auto result = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || result.ec != std::errc() || result.ptr != value.data() + value.size() || number <= 0)
        throw UsageError{name + " takes a draw number, not '" + value + "'"};
    return number;
}

// Whether the path opens what standard output already writes to: a second opening of it
// would write at its own offset, under or over the rest of the output.
bool is_standard_output(const std::string& path) {
    struct stat named {
    }, stdout_info{};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &stdout_info) == 0 &&
           named.st_dev == stdout_info.st_dev && named.st_ino == stdout_info.st_ino;
}

}  // namespace

bool names_a_stream(const std::string& path) {
    if (path == "-" || path.rfind("/dev/", 0) == 0 || path.rfind("/proc/self/fd/", 0) == 0)
        return true;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

void write_to_stream(const std::string& path, const std::string& text, std::ostream& out) {
    if (path == "-" || is_standard_output(path)) {
        out << text;
        return;
    }
    out.flush();
    std::ofstream stream(path, std::ios::binary | std::ios::app);
    stream << text;
    stream.flush();
    if (!stream)
        throw IoError("Could not write " + path);
}

std::string canonical_game(const std::string& typed) {
    const std::string wanted = letters_of(typed);
    std::string_view likeliest;
    std::size_t best = 4;  // suggest only a near miss
    for (const auto name : GAME_NAMES) {
        const std::string letters = letters_of(name);
        if (letters == wanted)
            return std::string(name);
        const std::size_t distance =
            !wanted.empty() && letters.rfind(wanted, 0) == 0 ? 1 : edit_distance(letters, wanted);
        if (distance < best) {
            best = distance;
            likeliest = name;
        }
    }
    std::string message = "Unknown game: " + typed + ".";
    if (!likeliest.empty())
        message += " Did you mean " + std::string(likeliest) + "?";
    throw UsageError{message + " The games are " + game_list() + "."};
}

struct VerbOptions::State {
    CLI::App app;
    // Deques keep every returned reference valid as more options are declared.
    std::deque<bool> flags;
    std::deque<std::string> texts;
    std::deque<std::optional<std::string>> values;
    std::deque<std::optional<std::int64_t>> numbers;
    std::vector<std::function<void()>> after_parse;
    std::string game = std::string(DEFAULT_GAME);
};

VerbOptions::VerbOptions() : state_(std::make_unique<State>()) {
    state_->app.set_help_flag();
    state_->app.allow_extras(false);
    state_->app.positionals_at_end(false);
}

VerbOptions::~VerbOptions() = default;

const std::string& VerbOptions::game() {
    std::string& typed = state_->texts.emplace_back();
    CLI::Option* option = state_->app.add_option("--game", typed);
    state_->after_parse.push_back([this, option, &typed] {
        if (option->count())
            state_->game = canonical_game(typed);
    });
    return state_->game;
}

const bool& VerbOptions::flag(const std::string& name) {
    bool& slot = state_->flags.emplace_back(false);
    state_->app.add_flag(name, slot);
    return slot;
}

const std::optional<std::string>& VerbOptions::value(const std::string& name) {
    std::string& text = state_->texts.emplace_back();
    auto& slot = state_->values.emplace_back();
    CLI::Option* option = state_->app.add_option(name, text)->allow_extra_args(false);
    state_->after_parse.push_back([option, &text, &slot] {
        if (option->count())
            slot = text;
    });
    return slot;
}

const std::optional<std::string>& VerbOptions::optional_value(const std::string& name) {
    std::string& text = state_->texts.emplace_back();
    auto& slot = state_->values.emplace_back();
    CLI::Option* option = state_->app.add_option(name, text)->expected(0, 1);
    state_->after_parse.push_back([option, &text, &slot] {
        if (option->count())
            slot = text;
    });
    return slot;
}

const std::optional<std::int64_t>& VerbOptions::draw_number(const std::string& name) {
    const auto& text = value(name);
    auto& slot = state_->numbers.emplace_back();
    state_->after_parse.push_back([name, &text, &slot] {
        if (text)
            slot = read_draw_number(name, *text);
    });
    return slot;
}

const std::optional<std::string>& VerbOptions::positional(const std::string& name) {
    std::string& text = state_->texts.emplace_back();
    auto& slot = state_->values.emplace_back();
    CLI::Option* option = state_->app.add_option(name, text);
    state_->after_parse.push_back([option, &text, &slot] {
        if (option->count())
            slot = text;
    });
    return slot;
}

void VerbOptions::parse(const std::vector<std::string>& args) {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        state_->app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        throw UsageError{error.what()};
    }
    for (const auto& step : state_->after_parse)
        step();
}

}  // namespace bv::cli
