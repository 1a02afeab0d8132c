/*
 * Walks the nested markup of string items token by token and gathers their text. Each callback
 * consumes its child through the end tag, which is what lets walk_content take the next end tag it
 * sees as that of its own element.
 */
#include "xlsx/spreadsheet_scanning.h"

#include "xlsx/cell_values.h"
#include "xlsx/xml_match.h"

namespace bv::xlsx::detail {

namespace {

// The element's own character data (text and CDATA pieces, not that of nested elements).
void append_element_text(XmlScanner& scanner, std::string& out) {
    walk_content(scanner, skip_element, [&](const XmlScanner& text) { text.append_text(out); });
}

}  // namespace

XmlScanner spreadsheet_scanner(std::string_view xml, std::string_view part) {
    return XmlScanner(xml, part, {ns::MAIN, ns::MAIN_STRICT});
}

// Depth counts the open descendants. Called just after <r> in <r><t>x</t></r>, it goes to 1 at
// <t>, back to 0 at </t>, and returns at </r>.
void skip_element(XmlScanner& scanner) {
    std::size_t depth = 0;
    for (;;) {
        switch (scanner.next()) {
            case XmlScanner::Token::StartElement:
                ++depth;
                break;
            case XmlScanner::Token::EndElement:
                if (depth == 0)
                    return;
                --depth;
                break;
            case XmlScanner::Token::Text:
                break;
            case XmlScanner::Token::End:
                return;
        }
    }
}

void append_string_item(XmlScanner& scanner, std::string& out) {
    const std::size_t start = out.size();
    auto on_item_child = [&](XmlScanner& child) {
        std::string_view name = child.local_name();
        if (name == "t") {
            append_element_text(child, out);
        } else if (name == "r") {
            // Only the first <t> of a run counts; formatting and further <t> elements are skipped.
            bool first_t = true;
            walk_content(
                child,
                [&](XmlScanner& run_child) {
                    if (first_t && is_main_element(run_child, "t")) {
                        first_t = false;
                        append_element_text(run_child, out);
                    } else {
                        skip_element(run_child);
                    }
                },
                [](const XmlScanner&) {});
        } else {
            skip_element(child);
        }
    };
    walk_content(scanner, on_item_child, [](const XmlScanner&) {});
    // Unescaping waits until the runs are joined and begins at start, so text the caller already
    // had in out is left alone.
    if (out.find("_x", start) != std::string::npos)
        out.replace(start, std::string::npos, unescape_ooxml(std::string_view(out).substr(start)));
}

}  // namespace bv::xlsx::detail
