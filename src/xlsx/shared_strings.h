#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bv::xlsx {

// A workbook's shared strings: those written plainly are viewed in the part's own text,
// the others decoded into one buffer beside it (a workbook may hold hundreds of thousands).
class SharedStrings {
public:
    SharedStrings() = default;
    // WorkbookError when the part is not well-formed or not a shared-strings table.
    static SharedStrings parse(std::string xml, const std::string& part);

    std::size_t size() const { return spans_.size(); }
    // String `index`, which must be below size().
    std::string_view at(std::size_t index) const {
        const Span& span = spans_[index];
        return std::string_view((span.decoded ? text_ : xml_).data() + span.offset, span.size);
    }

private:
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        bool decoded = false;  // in `text_` rather than in `xml_`
    };
    std::string xml_;
    std::string text_;
    std::vector<Span> spans_;
};

}  // namespace bv::xlsx
