#pragma once

#include <filesystem>

namespace bv {

// The vault's document as a backup carries it, written from the database into a
// temporary file that lives as long as the backup needs it: beside the document, where
// the document's lock (held by the backup) keeps a start-up clean-up away and a killed
// backup's file is removed by the next start, or beside the archive when the workspace
// is read-only. IoError when it cannot be written.
class ExportedVault {
public:
    ExportedVault(const std::filesystem::path& document, const std::filesystem::path& destination);
    ExportedVault(const ExportedVault&) = delete;
    ExportedVault& operator=(const ExportedVault&) = delete;
    ~ExportedVault();

    const std::filesystem::path& path() const { return path_; }

private:
    void remove();

    std::filesystem::path path_;
};

}  // namespace bv
