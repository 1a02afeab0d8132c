#pragma once

#include <string>
#include <string_view>

namespace bv::shell {

// "{today}'s Draw Ready" when the reference day is a draw day, else "Ready for
// {next}'s Draw", else "Ready for {game}" when the schedule names no day. The reference
// day is the site time's ("YYYY-mm-dd HH:MM:SS") when it reads, else today.
std::string build_brand_card_title(std::string_view game_name, std::string_view schedule_text = {},
                                   std::string_view site_time = {});

// An ISO date or date-time as "05 Mar 2026 07:30 PM" (clock time as written, zone
// ignored); "Unknown" for an empty text; any other text unchanged.
std::string format_timestamp(std::string_view value);
// "02:43:05 PM" of a stored timestamp: the clock of format_timestamp with the seconds, for
// telling one attempt of the day from the next. A text that is not a timestamp comes back.
std::string format_clock_time(std::string_view value);

}  // namespace bv::shell
