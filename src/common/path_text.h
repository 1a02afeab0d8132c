#pragma once

#include <filesystem>
#include <string>

namespace bv {

// Paths as UTF-8 text and back, the same on every platform: messages, archive member
// names and the documents that record paths all hold UTF-8.
std::string path_text(const std::filesystem::path& path);
// With "/" between the parts, as archive member names are written.
std::string generic_path_text(const std::filesystem::path& path);
std::filesystem::path path_from_utf8(const std::string& text);

}  // namespace bv
