#pragma once

#include <string>

#include "common/records.h"

namespace bv::detail {

// Small list helpers that the Draw DNA texts and the number check both phrase with.
bool contains(const Numbers& list, int number);
// The numbers of `line` that are in `pool`, ascending.
Numbers hits_in(const Numbers& line, const Numbers& pool);
// format_numbers of the list, or "none" for an empty one.
std::string list_or_none(const Numbers& numbers);

}  // namespace bv::detail
