#pragma once

// A worksheet of the usual layout read in one pass, each row decoded and visited as soon
// as it is scanned, with no record of its cells kept. Internal to the reader.

#include <functional>
#include <string>

#include "xlsx/cell_decoding.h"
#include "xlsx/cell_values.h"

namespace bv::xlsx::detail {

// Visits the rows of a worksheet whose sheetData holds only rows of the usual shape, rows
// and cells ascending, as Workbook::visit_rows describes; `visited` tells whether visit
// was called. Everything around the rows goes through the general scanner, so the part
// gets every check it gets when read as a Worksheet. False at the first thing the
// Worksheet must handle (another row shape, rows or cells out of order, a reference that
// is not a cell's, a different root), leaving the part to it; a part that is not
// well-formed throws.
bool stream_usual_rows(const std::string& xml, const std::string& part, const CellContext& context,
                       const std::function<bool(const SheetRow&)>& visit, bool& visited);

}  // namespace bv::xlsx::detail
