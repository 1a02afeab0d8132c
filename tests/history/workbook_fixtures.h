#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"
#include "xlsx/xlsx_fixtures.h"

namespace bv::test {

// An installed layout, so the seeds and the working copies are separate files: the
// program is in <root>/bin, the seeds in <root>/share/ballvane/data and the runtime root
// is the per-user folder <root>/user (BALLVANE_DATA_DIR).
class SeedWorkspace {
public:
    SeedWorkspace();
    ~SeedWorkspace();
    SeedWorkspace(const SeedWorkspace&) = delete;
    SeedWorkspace& operator=(const SeedWorkspace&) = delete;

    std::filesystem::path seed(const std::string& file_name) const;
    std::filesystem::path working(const std::string& file_name) const;
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    std::optional<ScopedEnv> data_dir_;
};

}  // namespace bv::test

namespace bv::test::cells {

// The header row of the draw columns.
std::string header_row();

}  // namespace bv::test::cells
