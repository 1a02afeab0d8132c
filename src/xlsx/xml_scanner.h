#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bv::xlsx {

struct XmlAttribute {
    std::string_view name;        // qualified, as written
    std::string_view raw;         // the value as written: references not yet replaced
    bool has_references = false;  // raw holds a '&'
};

// A forward-only XML tokenizer over UTF-8 text, for the large parts of a workbook (sheets,
// shared strings) that a document tree would make slow and memory-hungry. It checks that
// the text is well-formed (tags balanced and properly written) and resolves namespace
// prefixes, so elements are matched by namespace URI and local name whatever prefix the
// writer chose. Comments, processing instructions and the document type declaration are
// skipped. Errors are WorkbookError naming the part.
class XmlScanner {
public:
    enum class Token { StartElement, EndElement, Text, End };

    // Elements and attributes in the `known` namespaces report which one through
    // namespace_index(), so hot loops need not compare URIs.
    XmlScanner(std::string_view xml, std::string_view part, std::vector<std::string_view> known = {});

    Token next();

    // The current element (StartElement, EndElement).
    std::string_view name() const { return name_; }
    std::string_view local_name() const { return local_; }
    // The position in `known` of the element's namespace; -1 for any other.
    int namespace_index() const;
    bool self_closing() const { return self_closing_; }
    // Nesting depth of the current element: the root element is 1.
    std::size_t depth() const { return depth_; }
    // The start tag's attributes (StartElement), namespace declarations included.
    const std::vector<XmlAttribute>& attributes() const { return attributes_; }
    // The raw value of the attribute written without a prefix under that name; a null
    // view when there is none.
    std::string_view plain_attribute(std::string_view name) const;
    const XmlAttribute* find_plain_attribute(std::string_view name) const;

    // The current character data (Text), raw; whether it holds references or line ends to
    // replace (CDATA is taken literally).
    std::string_view text() const { return text_; }
    bool text_needs_decoding() const { return text_special_; }
    void append_text(std::string& out) const;

    // Where the current token lies in the text: its '<' (or first character) and one past its end.
    std::size_t token_begin() const { return token_begin_; }
    std::size_t token_end() const { return position_; }

    // The caller read the text from token_end() up to `position` itself, and it holds only
    // complete elements and blanks inside the current element: scanning goes on from there.
    // Not after a self-closing element's StartElement, whose EndElement is still owed.
    void resume_at(std::size_t position);

    [[noreturn]] void fail(std::string_view problem) const;

private:
    struct OpenElement {
        std::string_view name;
        std::string_view local;
        std::size_t bindings;  // namespace bindings in scope before this element
    };
    struct Binding {
        std::string prefix;
        std::string uri;
        int known = -1;
    };

    Token start_tag();
    Token end_tag();
    void skip_markup_declaration();
    void skip_past(std::string_view terminator, std::string_view what);
    std::string_view read_name();
    void skip_blanks();
    void bind_namespaces();
    const Binding* binding_for_prefix(std::string_view prefix) const;
    std::string_view prefix() const;

    std::string_view xml_;
    std::string part_;
    std::size_t position_ = 0;
    std::size_t token_begin_ = 0;
    std::vector<OpenElement> open_;
    std::vector<Binding> bindings_;
    std::vector<XmlAttribute> attributes_;
    std::vector<std::string_view> known_;
    std::string_view name_;
    std::string_view local_;
    std::string_view text_;
    std::size_t depth_ = 0;
    bool self_closing_ = false;
    bool pending_end_ = false;  // a self-closing element still owes its EndElement
    bool pop_pending_ = false;  // the last EndElement's element leaves the stack on the next call
    bool cdata_ = false;
    bool text_special_ = false;  // the text holds '&' or '\r'
    bool seen_root_ = false;
};

// Character data or an attribute value with its references (&amp; &#10; ...) replaced and
// line ends normalised to "\n"; a reference that is not one stays as written.
void append_decoded(std::string& out, std::string_view raw);

// The text as UTF-8: UTF-16 and UTF-32 parts (marked by a byte-order mark or the bytes of
// "<?xml") are converted; anything else is taken as UTF-8 and returned as it is.
std::string as_utf8_xml(std::string bytes, std::string_view part);

}  // namespace bv::xlsx
