#include "xlsx/shared_strings.h"

#include <algorithm>

#include "common/errors.h"
#include "xlsx/byte_scan.h"
#include "xlsx/cell_decoding.h"
#include "xlsx/cell_values.h"
#include "xlsx/spreadsheet_scanning.h"

namespace bv::xlsx {

namespace {

using namespace detail;

// Shared-string items of the usual shape, <si><t>text</t></si> (the <t> possibly marked
// xml:space="preserve"), from `at` on under the table's prefix: each text is handed to
// add with whether it may hold Excel's escapes ("_x"), found in the same pass. Stops at
// the first item of another shape (runs, references, phonetic text, a malformed item) and
// returns where it stopped, for the general scanner to go on from.
template <typename Add>
std::size_t read_plain_items(const std::string& xml, std::size_t from, std::string_view prefix, Add&& add) {
    const std::string si_open = "<" + std::string(prefix) + "si>";
    const std::string t_open = "<" + std::string(prefix) + "t>";
    const std::string t_preserve = "<" + std::string(prefix) + "t xml:space=\"preserve\">";
    const std::string si_name = std::string(prefix) + "si", t_name = std::string(prefix) + "t";
    // The usual spellings of the tags around a text, each compared as one word.
    const ShortTag item_open = short_tag(si_open + t_open), t_close = short_tag("</" + t_name + ">"),
                   si_close = short_tag("</" + si_name + ">");
    const char* const begin = xml.data();
    const char* const end = begin + xml.size();
    const char* at = begin + from;
    auto take = [&](const std::string& literal) {
        if (!starts_with_at(at, end, literal))
            return false;
        at += literal.size();
        return true;
    };
    for (;;) {
        skip_fast_blanks(at);
        const char* item = at;
        if (!take_short_tag(at, end, item_open) && (!take(si_open) || !(take(t_open) || take(t_preserve)))) {
            at = item;
            break;
        }
        const char* text = at;
        bool escaped = false;
        for (;;) {
            at = find_class(at, static_cast<ByteClass>(TextStop | Underscore));
            if (*at != '_')
                break;
            escaped |= at[1] == 'x';
            ++at;
        }
        const std::string_view value(text, static_cast<std::size_t>(at - text));
        if (!(take_short_tag(at, end, t_close) || take_end_tag(at, end, t_name)) ||
            !(take_short_tag(at, end, si_close) || take_end_tag(at, end, si_name))) {
            at = item;
            break;
        }
        add(value, escaped);
    }
    return static_cast<std::size_t>(at - begin);
}

}  // namespace

SharedStrings SharedStrings::parse(std::string bytes, const std::string& part) {
    SharedStrings out;
    XmlScanner scanner = spreadsheet_scanner(bytes, part);
    bool is_table = false;
    std::string prefix;
    auto add = [&](std::string_view text, bool escaped) {
        if (!escaped) {
            out.spans_.push_back({static_cast<std::uint32_t>(text.data() - bytes.data()),
                                  static_cast<std::uint32_t>(text.size()), false});
            return;
        }
        const std::size_t start = out.text_.size();
        out.text_ += unescape_ooxml(text);
        out.spans_.push_back(
            {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(out.text_.size() - start), true});
    };
    // Items of the usual shape are read on a short path; the scanner takes the others.
    auto read_plain = [&] { scanner.resume_at(read_plain_items(bytes, scanner.token_end(), prefix, add)); };
    for (XmlScanner::Token token = scanner.next(); token != XmlScanner::Token::End; token = scanner.next()) {
        if (token != XmlScanner::Token::StartElement)
            continue;
        if (scanner.depth() == 1) {
            is_table = is_main_element(scanner, "sst");
            prefix = scanner.name().substr(0, scanner.name().size() - scanner.local_name().size());
            int declared = 0;
            if (is_table && parse_int(scanner.plain_attribute("uniqueCount"), declared) && declared > 0) {
                // The declared count is only a hint; a hostile one must not reserve gigabytes.
                out.spans_.reserve(
                    std::min<std::size_t>(static_cast<std::size_t>(declared), bytes.size() / 8 + 1));
            }
            if (is_table && !scanner.self_closing())
                read_plain();
        } else if (scanner.depth() == 2 && is_table && is_main_element(scanner, "si")) {
            std::size_t start = out.text_.size();
            append_string_item(scanner, out.text_);
            out.spans_.push_back({static_cast<std::uint32_t>(start),
                                  static_cast<std::uint32_t>(out.text_.size() - start), true});
            read_plain();
        }
    }
    // Checked once the whole part has been read, so that a malformed part says so first.
    if (!is_table)
        throw WorkbookError("Part " + part + " is not a shared-strings part");
    // The spans are offsets, so they hold in the moved text.
    out.xml_ = std::move(bytes);
    return out;
}

}  // namespace bv::xlsx
