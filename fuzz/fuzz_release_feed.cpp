// A release feed as a hostile server could serve it.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "maintenance/update_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bv::fuzz::ReplayHttpClient client{std::string(bv::fuzz::as_text(data, size))};
    try {
        bv::UpdateCheckResult result = bv::check_for_updates(
            "1.0.0", {"http://127.0.0.1:9/release_feed.json"}, "linux", "stable", client);
        static_cast<void>(bv::update_message_text(result, "1.0.0"));
        static_cast<void>(bv::dump_json_document(bv::to_json(result)));
    } catch (const bv::UpdateError&) {
        // The one failure the check reports to the user.
    }
    return 0;
}
