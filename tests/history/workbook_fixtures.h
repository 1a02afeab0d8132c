#pragma once

#include <filesystem>
#include <string>

#include "xlsx/xlsx_fixtures.h"

namespace bv::test {

// A program folder whose resource directory is a separate folder: the runtime root is
// <root>/bin and the seeds live in <root>/share/ballvane/data.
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
};

}  // namespace bv::test

namespace bv::test::cells {

// The header row of the draw columns.
std::string header_row();

}  // namespace bv::test::cells
