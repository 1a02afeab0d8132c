#pragma once

#include "common/json_document.h"
#include "common/records.h"

namespace bv {

// The draw's "Dividends" as the latest result keeps them: one entry per division with its
// winners (BlocNumberOfWinners) and dividend (BlocDividend, else CompanyDividend), none
// where a value does not read. Entries without a division from 1
// to 20, repeats of a division and entries past the 32nd are left out; an empty list when
// the draw has none.
Dividends extract_dividends(const Json& draw);

}  // namespace bv
