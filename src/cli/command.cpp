#include "cli/command.h"

#include <algorithm>
#include <charconv>

#include "engine/game_rules.h"

namespace bv::cli {

std::optional<std::string> ArgReader::take_value(std::string_view name) {
    for (std::size_t i = 0; i < args_.size(); ++i) {
        if (args_[i] != name)
            continue;
        if (i + 1 >= args_.size())
            throw UsageError{"option " + std::string(name) + " needs a value"};
        std::string value = args_[i + 1];
        args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i),
                    args_.begin() + static_cast<std::ptrdiff_t>(i + 2));
        return value;
    }
    return std::nullopt;
}

bool ArgReader::take_flag(std::string_view name) {
    auto it = std::find(args_.begin(), args_.end(), name);
    if (it == args_.end())
        return false;
    args_.erase(it);
    return true;
}

std::optional<std::string> ArgReader::take_optional_value(std::string_view name) {
    for (std::size_t i = 0; i < args_.size(); ++i) {
        if (args_[i] != name)
            continue;
        std::string value;
        std::size_t count = 1;
        if (i + 1 < args_.size() && args_[i + 1].rfind("--", 0) != 0) {
            value = args_[i + 1];
            count = 2;
        }
        args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i),
                    args_.begin() + static_cast<std::ptrdiff_t>(i + count));
        return value;
    }
    return std::nullopt;
}

std::optional<std::string> ArgReader::take_positional() {
    for (std::size_t i = 0; i < args_.size(); ++i) {
        if (args_[i].rfind("--", 0) == 0)
            continue;
        std::string value = args_[i];
        args_.erase(args_.begin() + static_cast<std::ptrdiff_t>(i));
        return value;
    }
    return std::nullopt;
}

void ArgReader::finish() const {
    if (!args_.empty())
        throw UsageError{"unexpected argument: " + args_.front()};
}

std::string take_game(ArgReader& reader) {
    auto game = reader.take_value("--game");
    if (!game)
        return std::string(DEFAULT_GAME);
    if (!is_known_game(*game))
        throw UsageError{"Unknown game: " + *game};
    return *game;
}

std::optional<std::int64_t> take_draw_number(ArgReader& reader, std::string_view name) {
    auto value = reader.take_value(name);
    if (!value)
        return {};
    std::int64_t number = 0;
    auto result = std::from_chars(value->data(), value->data() + value->size(), number);
    if (value->empty() || result.ec != std::errc() || result.ptr != value->data() + value->size() ||
        number <= 0)
        throw UsageError{std::string(name) + " takes a draw number, not '" + *value + "'"};
    return number;
}

}  // namespace bv::cli
