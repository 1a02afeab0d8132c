#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace bv {

// Writes a temporary file in the target's folder, flushes and fsyncs it, renames it
// over the target and fsyncs the folder. Throws IoError (naming the temporary file
// when the rename fails); on failure the target is left as it was.
void write_file_atomic(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole file; throws IoError when it cannot be opened or is larger than max_bytes.
std::string read_file_bytes(const std::filesystem::path& path, std::size_t max_bytes = 256u << 20);

// Copies an unreadable document aside as "<name>.corrupt-<YYYYmmdd-HHMMSS>" (a
// numbered suffix when that name is taken) and returns the new path.
std::filesystem::path keep_corrupt_copy(const std::filesystem::path& path);

}  // namespace bv
