// A backup archive chosen for a restore, as a hostile archive could be built.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "maintenance/backup_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = bv::fuzz::write_scratch_file("backup.zip", bv::fuzz::as_text(data, size));
    try {
        bv::BackupInspection inspection = bv::inspect_workspace_backup(path);
        static_cast<void>(bv::restore_question(inspection));
    } catch (const bv::BackupError&) {
        // The failures the restore shows the user.
    }
    return 0;
}
