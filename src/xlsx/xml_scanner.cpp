#include "xlsx/xml_scanner.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <sstream>

#include <pugixml.hpp>

#include "common/errors.h"
#include "common/text.h"
#include "xlsx/xml_match.h"

namespace bv::xlsx {

namespace {

constexpr std::string_view XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace";
// Longest reference worth looking for a ';' after: "&#x10FFFF;" and the five names fit.
constexpr std::size_t MAX_REFERENCE = 10;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Character classes of names, by byte: 1 may start a name, 2 may continue one.
constexpr std::array<std::uint8_t, 256> NAME_CLASSES = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
        bool rest = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((start ? 1 : 0) | (rest ? 2 : 0));
    }
    return table;
}();

bool is_name_start(char c) {
    return NAME_CLASSES[static_cast<unsigned char>(c)] & 1;
}

bool is_name_char(char c) {
    return NAME_CLASSES[static_cast<unsigned char>(c)] & 2;
}

bool all_blank(std::string_view text) {
    for (char c : text) {
        if (!is_blank(c))
            return false;
    }
    return true;
}

bool contains(std::string_view text, char c) {
    return !text.empty() && std::memchr(text.data(), c, text.size()) != nullptr;
}

bool is_namespace_declaration(std::string_view name) {
    return name.size() >= 5 && name[0] == 'x' && name.substr(0, 5) == "xmlns" &&
           (name.size() == 5 || name[5] == ':');
}

// One reference's text between '&' and ';'; false when it is not a reference.
bool append_reference(std::string& out, std::string_view name) {
    if (name == "lt")
        out += '<';
    else if (name == "gt")
        out += '>';
    else if (name == "amp")
        out += '&';
    else if (name == "quot")
        out += '"';
    else if (name == "apos")
        out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
        bool hex = name[1] == 'x';
        std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t code_point = 0;
        auto result =
            std::from_chars(digits.data(), digits.data() + digits.size(), code_point, hex ? 16 : 10);
        if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size() ||
            code_point == 0 || code_point > 0x10FFFF) {
            return false;
        }
        append_utf8(out, static_cast<char32_t>(code_point));
    } else {
        return false;
    }
    return true;
}

// CR LF and lone CR read as LF, as every XML processor reports line ends.
void append_lines(std::string& out, std::string_view raw) {
    std::size_t start = 0;
    for (std::size_t cr = raw.find('\r'); cr != std::string_view::npos; cr = raw.find('\r', start)) {
        out.append(raw.substr(start, cr - start));
        out += '\n';
        start = cr + 1 < raw.size() && raw[cr + 1] == '\n' ? cr + 2 : cr + 1;
    }
    out.append(raw.substr(start));
}

bool starts_with_bytes(const std::string& bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::string_view(bytes).substr(0, signature.size()) == signature;
}

}  // namespace

void append_decoded(std::string& out, std::string_view raw) {
    std::size_t start = 0;
    for (std::size_t amp = raw.find('&'); amp != std::string_view::npos; amp = raw.find('&', start)) {
        append_lines(out, raw.substr(start, amp - start));
        std::size_t semi = raw.substr(amp + 1, MAX_REFERENCE).find(';');
        if (semi != std::string_view::npos && append_reference(out, raw.substr(amp + 1, semi))) {
            start = amp + semi + 2;
        } else {
            out += '&';
            start = amp + 1;
        }
    }
    append_lines(out, raw.substr(start));
}

std::string as_utf8_xml(std::string bytes, std::string_view part) {
    using namespace std::string_view_literals;
    const bool wide = starts_with_bytes(bytes, "\xFE\xFF"sv) || starts_with_bytes(bytes, "\xFF\xFE"sv) ||
                      starts_with_bytes(bytes, "\0\0\xFE\xFF"sv) || starts_with_bytes(bytes, "<\0?\0"sv) ||
                      starts_with_bytes(bytes, "\0<\0?"sv) || starts_with_bytes(bytes, "<\0\0\0"sv) ||
                      starts_with_bytes(bytes, "\0\0\0<"sv);
    if (!wide)
        return bytes;
    // Rare enough that the document tree's conversion is worth its cost here.
    pugi::xml_document document =
        parse_xml(bytes, part, pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments);
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(out).str();
}

XmlScanner::XmlScanner(std::string_view xml, std::string_view part, std::vector<std::string_view> known)
    : xml_(xml), part_(part), known_(std::move(known)) {
    if (xml_.substr(0, 3) == "\xEF\xBB\xBF")
        position_ = 3;
}

void XmlScanner::fail(std::string_view problem) const {
    throw WorkbookError("Part " + part_ + " is not well-formed XML (" + std::string(problem) + " at offset " +
                        std::to_string(position_) + ")");
}

std::string_view XmlScanner::prefix() const {
    return local_.size() == name_.size() ? std::string_view()
                                         : name_.substr(0, name_.size() - local_.size() - 1);
}

int XmlScanner::namespace_index() const {
    std::string_view wanted = prefix();
    if (wanted == "xml") {
        for (std::size_t i = 0; i < known_.size(); ++i) {
            if (known_[i] == XML_NAMESPACE)
                return static_cast<int>(i);
        }
        return -1;
    }
    const Binding* binding = binding_for_prefix(wanted);
    return binding ? binding->known : -1;
}

const XmlAttribute* XmlScanner::find_plain_attribute(std::string_view name) const {
    // Names in sheets are mostly one or two letters: the first byte settles nearly every
    // comparison without a call to memcmp.
    for (const auto& attribute : attributes_) {
        if (attribute.name.size() == name.size() && (name.empty() || attribute.name[0] == name[0]) &&
            attribute.name == name) {
            return &attribute;
        }
    }
    return nullptr;
}

std::string_view XmlScanner::plain_attribute(std::string_view name) const {
    const XmlAttribute* attribute = find_plain_attribute(name);
    return attribute ? attribute->raw : std::string_view();
}

void XmlScanner::append_text(std::string& out) const {
    if (cdata_)
        append_lines(out, text_);
    else
        append_decoded(out, text_);
}

const XmlScanner::Binding* XmlScanner::binding_for_prefix(std::string_view prefix) const {
    for (auto binding = bindings_.rbegin(); binding != bindings_.rend(); ++binding) {
        if (binding->prefix == prefix)
            return &*binding;
    }
    return nullptr;
}

void XmlScanner::resume_at(std::size_t position) {
    if (pop_pending_) {
        bindings_.resize(open_.back().bindings);
        open_.pop_back();
        pop_pending_ = false;
    }
    position_ = position;
}

XmlScanner::Token XmlScanner::next() {
    if (pending_end_) {
        pending_end_ = false;
        pop_pending_ = true;
        return Token::EndElement;
    }
    if (pop_pending_) {
        bindings_.resize(open_.back().bindings);
        open_.pop_back();
        pop_pending_ = false;
    }
    self_closing_ = false;
    cdata_ = false;
    for (;;) {
        if (position_ >= xml_.size()) {
            if (!open_.empty())
                fail("the text ends inside <" + std::string(open_.back().name) + ">");
            if (!seen_root_)
                fail("no root element");
            return Token::End;
        }
        token_begin_ = position_;
        if (xml_[position_] != '<') {
            // Texts between tags are short in sheets; one pass finds the end and notes
            // whether anything needs replacing.
            std::size_t end = position_;
            bool special = false;
            for (; end < xml_.size() && xml_[end] != '<'; ++end)
                special = special || xml_[end] == '&' || xml_[end] == '\r';
            text_ = xml_.substr(position_, end - position_);
            text_special_ = special;
            position_ = end;
            if (!open_.empty())
                return Token::Text;
            if (!all_blank(text_))
                fail("text outside the root element");
            continue;
        }
        std::string_view rest = xml_.substr(position_);
        if (rest.size() < 2)
            fail("the text ends inside a tag");
        if (rest[1] == '/')
            return end_tag();
        if (rest[1] == '?') {
            skip_past("?>", "a processing instruction");
            continue;
        }
        if (rest[1] != '!')
            return start_tag();
        if (rest.substr(0, 4) == "<!--") {
            skip_past("-->", "a comment");
            continue;
        }
        if (rest.substr(0, 9) == "<![CDATA[") {
            if (open_.empty())
                fail("character data outside the root element");
            std::size_t close = rest.find("]]>", 9);
            if (close == std::string_view::npos)
                fail("the text ends inside a CDATA section");
            text_ = rest.substr(9, close - 9);
            position_ += close + 3;
            cdata_ = true;
            text_special_ = contains(text_, '\r');
            return Token::Text;
        }
        if (!open_.empty() || seen_root_)
            fail("a markup declaration inside the document");
        skip_markup_declaration();
    }
}

void XmlScanner::skip_past(std::string_view terminator, std::string_view what) {
    std::size_t end = xml_.find(terminator, position_ + 2);
    if (end == std::string_view::npos)
        fail("the text ends inside " + std::string(what));
    position_ = end + terminator.size();
}

// <!DOCTYPE ...>, possibly with an internal subset in brackets; nothing in it is used.
void XmlScanner::skip_markup_declaration() {
    int brackets = 0;
    char quote = 0;
    for (std::size_t i = position_ + 2; i < xml_.size(); ++i) {
        char c = xml_[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            position_ = i + 1;
            return;
        }
    }
    fail("the text ends inside a markup declaration");
}

std::string_view XmlScanner::read_name() {
    const char* const start = xml_.data() + position_;
    const char* const end = xml_.data() + xml_.size();
    const char* here = start;
    if (here != end && is_name_start(*here)) {
        ++here;
        while (here != end && is_name_char(*here))
            ++here;
    }
    position_ += static_cast<std::size_t>(here - start);
    return {start, static_cast<std::size_t>(here - start)};
}

void XmlScanner::skip_blanks() {
    while (position_ < xml_.size() && is_blank(xml_[position_]))
        ++position_;
}

XmlScanner::Token XmlScanner::start_tag() {
    ++position_;
    name_ = read_name();
    if (name_.empty())
        fail("a tag without a name");
    // Element names are short: a plain loop beats a call to memchr.
    local_ = name_;
    for (std::size_t i = 0; i < name_.size(); ++i) {
        if (name_[i] == ':') {
            local_ = name_.substr(i + 1);
            break;
        }
    }
    attributes_.clear();
    bool declares = false;
    for (;;) {
        std::size_t before = position_;
        skip_blanks();
        if (position_ >= xml_.size())
            fail("the text ends inside a tag");
        char c = xml_[position_];
        if (c == '>') {
            ++position_;
            break;
        }
        if (c == '/') {
            if (position_ + 1 >= xml_.size() || xml_[position_ + 1] != '>')
                fail("a '/' inside a tag");
            position_ += 2;
            self_closing_ = true;
            break;
        }
        if (position_ == before)
            fail("attributes not separated by blanks");
        std::string_view name = read_name();
        if (name.empty())
            fail("an unexpected character in a tag");
        skip_blanks();
        if (position_ >= xml_.size() || xml_[position_] != '=')
            fail("an attribute without a value");
        ++position_;
        skip_blanks();
        if (position_ >= xml_.size() || (xml_[position_] != '"' && xml_[position_] != '\''))
            fail("an attribute value without quotes");
        const char quote = xml_[position_];
        std::size_t close = position_ + 1;
        bool references = false;
        for (; close < xml_.size() && xml_[close] != quote; ++close) {
            if (xml_[close] == '<')
                fail("a '<' in an attribute value");
            references = references || xml_[close] == '&';
        }
        if (close >= xml_.size())
            fail("the text ends inside an attribute value");
        std::string_view raw = xml_.substr(position_ + 1, close - position_ - 1);
        position_ = close + 1;
        attributes_.push_back({name, raw, references});
        declares = declares || is_namespace_declaration(name);
    }
    if (open_.empty()) {
        if (seen_root_)
            fail("a second root element");
        seen_root_ = true;
    }
    open_.push_back({name_, local_, bindings_.size()});
    if (declares)
        bind_namespaces();
    depth_ = open_.size();
    pending_end_ = self_closing_;
    return Token::StartElement;
}

XmlScanner::Token XmlScanner::end_tag() {
    position_ += 2;
    std::string_view name = read_name();
    skip_blanks();
    if (position_ >= xml_.size() || xml_[position_] != '>')
        fail("a malformed end tag");
    ++position_;
    if (open_.empty() || open_.back().name != name)
        fail("an end tag </" + std::string(name) + "> that closes no open element");
    name_ = name;
    local_ = open_.back().local;
    depth_ = open_.size();
    pop_pending_ = true;
    return Token::EndElement;
}

void XmlScanner::bind_namespaces() {
    for (const auto& attribute : attributes_) {
        if (!is_namespace_declaration(attribute.name))
            continue;
        Binding binding;
        binding.prefix = attribute.name.size() > 6 ? std::string(attribute.name.substr(6)) : std::string();
        append_decoded(binding.uri, attribute.raw);
        for (std::size_t i = 0; i < known_.size(); ++i) {
            if (known_[i] == binding.uri)
                binding.known = static_cast<int>(i);
        }
        bindings_.push_back(std::move(binding));
    }
}

}  // namespace bv::xlsx
