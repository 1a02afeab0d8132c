#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_lock.h"

namespace bv {

// The record of a restore's swap: written once every member is staged, removed once every
// staged member is in place, so a restore interrupted in between is finished by the next
// start and one interrupted before it leaves the workspace as it was.
inline constexpr const char* JOURNAL_NAME = ".restore-journal.json";

// Exclusive locks on the documents of the paths, in sorted order. A lock file that a
// read-only folder cannot hold guards nothing: no writer can take it either, so no one
// writes that document meanwhile.
std::vector<FileLock> lock_documents(const std::filesystem::path& root,
                                     const std::vector<std::string>& paths);

// Records the swap of the staged paths, moves them into place and drops the record. The
// caller holds the restore lock and the workspace exclusively.
void swap_recorded(const std::filesystem::path& root, const std::vector<std::string>& paths);

// Finishes a recorded swap (its members are all staged, so it can always go forward)
// or drops an unrecorded staging; false when there was neither. The caller holds the
// restore lock and the workspace exclusively.
bool finish_interrupted_restore(const std::filesystem::path& root);

bool restore_pending(const std::filesystem::path& root);

}  // namespace bv
