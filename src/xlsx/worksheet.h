#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bv::xlsx {

// Where an element lies in a part's text: its start tag from `begin` ('<') to
// `start_tag_end` (one past '>'), its end tag from `end_tag_begin` to `end`; a
// self-closing element has no end tag (both equal `start_tag_end`).
struct ElementSpan {
    std::size_t begin = 0, start_tag_end = 0, end_tag_begin = 0, end = 0;
    bool self_closing = false;
    std::string_view name;  // qualified, as written
};

// A worksheet part read in one forward pass: its text, and its rows and cells as spans of
// that text (character data that needed references replaced is kept beside it). Nothing
// is decoded until the rows are walked, so rows written out of order can be put in order
// first; the spans also let the sheet be edited in place. Cells hold views into it, so it
// stays where it was made.
class Worksheet {
public:
    // WorkbookError when the text is not well-formed or not a worksheet.
    Worksheet(std::string xml, std::string part);
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    const std::string& xml() const { return xml_; }
    const std::string& part() const { return part_; }
    // The first sheetData element, and the last dimension element, of the worksheet.
    const std::optional<ElementSpan>& sheet_data() const { return sheet_data_; }
    const std::optional<ElementSpan>& dimension() const { return dimension_; }

    // Offsets into the text, or into the decoded text beside it.
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    struct CellRecord {
        int column = 0;
        Span type, style, value;
        std::uint8_t flags = 0;  // the Flag bits below
    };
    enum Flag : std::uint8_t { HasValue = 1, TypeDecoded = 2, StyleDecoded = 4, ValueDecoded = 8 };
    struct RowRecord {
        int index = 0;
        std::size_t xml_begin = 0, xml_end = 0;
        std::uint32_t first_cell = 0, cell_count = 0;
    };

    // Rows ascending (stable for repeated numbers), each with its cells ascending.
    const std::vector<RowRecord>& rows() const { return rows_; }
    const CellRecord& cell(std::size_t index) const { return cells_[index]; }
    std::string_view view(Span span, bool decoded) const {
        return std::string_view(decoded ? decoded_ : xml_).substr(span.offset, span.size);
    }

private:
    class Scan;

    std::string xml_;
    std::string part_;
    std::string decoded_;
    std::vector<RowRecord> rows_;
    std::vector<CellRecord> cells_;
    std::optional<ElementSpan> sheet_data_;
    std::optional<ElementSpan> dimension_;
};

}  // namespace bv::xlsx
