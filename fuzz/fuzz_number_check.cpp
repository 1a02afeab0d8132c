// The two texts typed into the number check, and the same text as a list of a cell or a field.
#include <cstddef>
#include <cstdint>

#include "common/errors.h"
#include "common/number_list.h"
#include "engine/game_rules.h"
#include "fuzz_support.h"
#include "insights/number_checker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = bv::fuzz::as_text(data, size);
    // A line feed separates the main numbers from the Powerball text.
    const auto split = text.find('\n');
    const auto main_text = text.substr(0, split);
    const auto powerball_text = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
    static_cast<void>(bv::parse_number_tokens(text));
    static_cast<void>(bv::read_number_list(text, bv::ListSeparators::CommasAndBlanks));
    for (auto game : bv::GAME_NAMES) {
        try {
            bv::NumberEntry entry = bv::validate_number_entry(std::string(game), main_text, powerball_text);
            const bv::GameRules& rules = bv::game_rules(game);
            auto analysis = bv::analyze_number_entry(entry.main_numbers, entry.powerball,
                                                     {entry.main_numbers}, entry.main_numbers, rules);
            static_cast<void>(
                bv::build_number_check_summary(entry.main_numbers, entry.powerball, analysis, rules));
        } catch (const bv::ValueError&) {
            // One of the validation messages.
        }
    }
    return 0;
}
