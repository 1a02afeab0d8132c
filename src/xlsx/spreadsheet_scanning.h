#pragma once

// Walking spreadsheet parts with XmlScanner: the element structure the reader needs and
// the text of string items. Internal to the reader.

#include <string>
#include <string_view>

#include "xlsx/xml_scanner.h"

namespace bv::xlsx::detail {

// Scanners over spreadsheet parts know the two main namespaces, so this check compares
// no URIs.
inline bool is_main_element(const XmlScanner& scanner, std::string_view local) {
    return scanner.local_name() == local && scanner.namespace_index() >= 0;
}

XmlScanner spreadsheet_scanner(std::string_view xml, std::string_view part);

// Walks the tokens inside the element just started, up to and including its end tag,
// calling on_child(scanner) for each child element's start (which must consume that
// child whole, e.g. through skip_element) and on_text(scanner) for the element's own
// character data.
template <typename OnChild, typename OnText>
void walk_content(XmlScanner& scanner, OnChild&& on_child, OnText&& on_text) {
    for (;;) {
        switch (scanner.next()) {
            case XmlScanner::Token::StartElement:
                on_child(scanner);
                break;
            case XmlScanner::Token::Text:
                on_text(scanner);
                break;
            case XmlScanner::Token::EndElement:
            case XmlScanner::Token::End:
                return;
        }
    }
}

// Consumes the element just started, whatever it holds; a loop, not recursion, so that
// deeply nested markup cannot exhaust the stack.
void skip_element(XmlScanner& scanner);

// Text of a shared string item or inline string, the element just started: plain <t>, or
// the <t> of each rich-text run; phonetic runs (<rPh>) are not part of the value.
void append_string_item(XmlScanner& scanner, std::string& out);

}  // namespace bv::xlsx::detail
