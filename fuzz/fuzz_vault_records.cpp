// A record of the vault's database as a hand edit or a damaged file could leave it: the
// direct reader must give what the JSON tree gives, or refuse what it refuses, and the
// dividends a check would share with its draw must be a list of the record's own text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/errors.h"
#include "common/json_document.h"
#include "fuzz_support.h"
#include "vault/draw_dividends.h"
#include "vault/record_text.h"

namespace {

template <typename Read, typename FromTree>
void compare(std::string_view text, Read read, FromTree from_tree) {
    const auto tree = bv::parse_untrusted_json(text);
    try {
        const auto direct = bv::dump_json_compact(bv::to_json(read(text)));
        if (!tree.value || direct != bv::dump_json_compact(bv::to_json(from_tree(*tree.value))))
            std::abort();
    } catch (const bv::IoError&) {
        if (tree.value)
            std::abort();
    }
}

void check_dividends(std::string_view text) {
    const auto span = bv::detail::dividends_in_record(text);
    if (!span)
        return;
    if (span->at >= text.size() || span->length > text.size() - span->at || text[span->at] != '[')
        std::abort();
    if (bv::parse_untrusted_json(text).value) {
        const auto list = bv::parse_untrusted_json(text.substr(span->at, span->length));
        if (!list.value || !list.value->is_array())
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = bv::fuzz::as_text(data, size);
    compare(text, bv::saved_line_from_text, bv::saved_line_from_json);
    compare(text, bv::tracked_result_from_text, bv::tracked_result_from_json);
    check_dividends(text);
    return 0;
}
