#include "maintenance/release_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "common/app_paths.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

struct VersionCase {
    const char* name;
    std::optional<std::string> file_text;
    const char* version;
};

class AppVersion : public testing::TestWithParam<VersionCase> {
protected:
    void TearDown() override { set_executable_dir_for_tests({}); }
};

// The program folder holds the VERSION file, so it is the resource directory.
TEST_P(AppVersion, IsTheTrimmedVersionFileOrDev) {
    test::TempDir program;
    if (GetParam().file_text)
        test::write_text_file(program / "VERSION", *GetParam().file_text);
    set_executable_dir_for_tests(program.path());
    EXPECT_EQ(get_app_version(), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AppVersion,
    testing::Values(VersionCase{"version_and_line_feed", std::string("1.4.2\n"), "1.4.2"},
                    VersionCase{"surrounding_blanks_and_crlf", std::string("  0.1.0 \r\n"), "0.1.0"},
                    VersionCase{"only_blanks", std::string("  \t\n"), "dev"},
                    VersionCase{"empty_file", std::string(), "dev"},
                    VersionCase{"no_file", std::nullopt, "dev"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReleaseInfo, NamesThePublisherTheProductAndThisPlatform) {
    EXPECT_EQ(get_business_name(), "Orrinwick");
    EXPECT_EQ(get_app_display_name(), "Ballvane AI Pro");
#if defined(__linux__)
    EXPECT_EQ(get_platform_label(), "Linux");
    EXPECT_EQ(get_platform_key(), "linux");
#endif
}

}  // namespace
}  // namespace bv
