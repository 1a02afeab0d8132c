#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "common/json_document.h"

namespace bv {

// The one read-modify-write of a stored document: under the document's inter-process
// lock, from the read to the atomic replace, `change` gets the document (nullopt when
// missing or not valid JSON) and returns whether to write it back; it must then hold a
// value. An existing file that was not valid JSON is kept aside first. Throws
// DocumentTooLargeError before calling `change` when the file is past the limit, and
// whatever `change` or the write throws; the file is then unchanged.
void update_json_document(const std::filesystem::path& path,
                          const std::function<bool(std::optional<Json>& document)>& change);

// Appends the entry to the JSON array document under its lock, copying the stored text
// instead of rebuilding it, so one append costs one pass over the bytes. A missing file
// starts a new array; a file that is not a JSON array is kept aside and a new array
// started.
void append_to_json_array_document(const std::filesystem::path& path, const Json& entry);

// Removes the temporaries of interrupted saves (".<name>.tmp-<hex>") in the folder whose
// document no one is writing at the moment. Gives how many were removed.
int remove_stale_temporaries(const std::filesystem::path& folder);

}  // namespace bv
