#include "history/workbook_fixtures.h"

#include <unistd.h>

#include "common/app_paths.h"
#include "support/temp_dir.h"

namespace bv::test {

SeedWorkspace::SeedWorkspace() {
    static int counter = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("bv-history-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "bin");
    write_text_file(root_ / "share" / "ballvane" / "VERSION", "0.1.0\n");
    data_dir_.emplace("BALLVANE_DATA_DIR", (root_ / "user").string());
    set_executable_dir_for_tests(root_ / "bin");
}

SeedWorkspace::~SeedWorkspace() {
    set_executable_dir_for_tests({});
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path SeedWorkspace::seed(const std::string& file_name) const {
    return root_ / "share" / "ballvane" / "data" / file_name;
}

std::filesystem::path SeedWorkspace::working(const std::string& file_name) const {
    return root_ / "user" / "data" / file_name;
}

}  // namespace bv::test

namespace bv::test::cells {

std::string header_row() {
    return row(1, text("A1", "Draw#") + text("B1", "Date") + text("C1", "Winning Numbers") +
                      text("D1", "Supplementary"));
}

}  // namespace bv::test::cells
