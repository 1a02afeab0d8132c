// A time-zone database file, as a broken or hostile system could hold it.
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "common/time_zone.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = bv::fuzz::as_text(data, size);
    if (const auto zone = bv::TimeZone::from_tzif(bytes)) {
        for (const std::int64_t at : {-4102444800LL, 0LL, 1780000000LL, 4102444800LL}) {
            const bv::SysSeconds when{std::chrono::seconds{at}};
            static_cast<void>(zone->to_sys(zone->to_local(when)));
        }
    }
    if (const auto rule = bv::parse_posix_zone_rule(bytes))
        static_cast<void>(rule->offset_at(bv::SysSeconds{std::chrono::seconds{1780000000}}));
    return 0;
}
