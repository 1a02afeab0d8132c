#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bv {

// The draw days a schedule text names, Monday first: the day names written as whole
// words, else Monday to Friday for the word "weekday", else every day for "every day",
// "everyday" or "daily", else none. Case is ignored; "weekdays" is not "weekday".
std::vector<std::string> extract_schedule_days(std::string_view schedule_text);

// The first day name (Monday first) written in the text as a whole word, or "".
std::string first_weekday_named_in(std::string_view text);

}  // namespace bv
