// The three game pages as a hostile site could serve them.
#include <cstddef>
#include <cstdint>

#include "engine/game_rules.h"
#include "fuzz_support.h"
#include "official/data_fetcher.h"
#include "official/page_extraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the game, so the Powerball and Weekday Windfall repairs run too.
    const auto game = bv::GAME_NAMES[data[0] % bv::GAME_NAMES.size()];
    const auto page = bv::fuzz::as_text(data + 1, size - 1);
    const bv::ParsedPages parsed = bv::parse_official_game_data(game, page, page, page);
    static_cast<void>(bv::dump_json_document(bv::to_json(parsed.record)));
    return 0;
}
