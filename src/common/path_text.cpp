/*
 * Converts by way of std::u8string, copying its units one by one to or from char, so the text is
 * UTF-8 whatever the locale.
 */
#include "common/path_text.h"

namespace bv {

std::string path_text(const std::filesystem::path& path) {
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string generic_path_text(const std::filesystem::path& path) {
    auto text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace bv
