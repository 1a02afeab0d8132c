// A latest-results answer as a hostile service could send it, through the whole request.
#include <cstddef>
#include <cstdint>

#include "engine/game_rules.h"
#include "fuzz_support.h"
#include "official/latest_results.h"
#include "official/sources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    bv::fuzz::ReplayHttpClient client{std::string(bv::fuzz::as_text(data + 1, size - 1))};
    bv::OfficialSources sources;
    const auto game = bv::GAME_NAMES[data[0] % bv::GAME_NAMES.size()];
    try {
        bv::LatestResultsOutcome outcome = bv::detail::fetch_latest_results(game, sources, client);
        static_cast<void>(bv::dump_json_document(bv::to_json(outcome.result)));
    } catch (const std::runtime_error&) {
        // A valid answer that is not an object ends the task; the fetch reports it.
    }
    return 0;
}
