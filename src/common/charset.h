#pragma once

#include <string>
#include <string_view>

namespace bv {

// The "charset" parameter of a Content-Type header value, without quotes; empty when absent.
std::string charset_from_content_type(std::string_view content_type);

// Valid UTF-8 with every ill-formed sequence replaced by U+FFFD (one per maximal subpart).
std::string sanitize_utf8(std::string_view bytes);

// Decodes text in the named character set to UTF-8 through iconv. An empty, UTF-8 or
// unknown character set reads as UTF-8; bytes that do not decode become U+FFFD.
std::string decode_to_utf8(std::string_view bytes, std::string_view charset);

}  // namespace bv
