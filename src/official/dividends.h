#pragma once

#include "common/records.h"

namespace bv {

// The draw's "Dividends" as the latest result keeps them: one object per division with
// "division", "winners" (BlocNumberOfWinners) and "dividend" (BlocDividend, else
// CompanyDividend), null where a value does not read. Entries without a division from 1
// to 20, repeats of a division and entries past the 32nd are left out; an empty list when
// the draw has none.
Json extract_dividends(const Json& draw);

}  // namespace bv
