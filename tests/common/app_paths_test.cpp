#include "common/app_paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using bv::test::ScopedEnv;
using bv::test::TempDir;

class AppPaths : public ::testing::Test {
protected:
    void TearDown() override { set_executable_dir_for_tests({}); }

    // Root ignores permission bits, so a "read-only" program folder is simulated by a
    // path whose parent is a plain file: creating it fails for every user.
    fs::path unwritable_program_folder(const TempDir& dir) {
        bv::test::write_text_file(dir / "file", "x");
        return dir / "file" / "program";
    }
};

TEST_F(AppPaths, AWritableProgramFolderIsTheRootEvenWhenTheDataDirIsSet) {
    TempDir program, data;
    ScopedEnv env("BALLVANE_DATA_DIR", data.path().string());
    set_executable_dir_for_tests(program.path());
    EXPECT_EQ(runtime_base_path(), program.path());
    EXPECT_FALSE(fs::exists(program / ".write-test"));
}

TEST_F(AppPaths, AnUnwritableProgramFolderFallsBackToTheDataDirWithoutTheProductName) {
    TempDir dir, home;
    ScopedEnv home_env("HOME", home.path().string());
    ScopedEnv env("BALLVANE_DATA_DIR", "  ~/lw  ");
    set_executable_dir_for_tests(unwritable_program_folder(dir));
    EXPECT_EQ(runtime_base_path(), home.path() / "lw");
    EXPECT_TRUE(fs::is_directory(home.path() / "lw"));
}

struct FallbackCase {
    const char* name;
    std::optional<std::string> data_dir;
    std::optional<std::string> xdg;
    const char* expected_below_home;
};

class FallbackRules : public AppPaths, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(FallbackRules, PickTheFirstRuleThatApplies) {
    const auto& param = GetParam();
    TempDir dir, home;
    ScopedEnv home_env("HOME", home.path().string());
    ScopedEnv data_env("BALLVANE_DATA_DIR", param.data_dir);
    ScopedEnv xdg_env("XDG_DATA_HOME", param.xdg);
    set_executable_dir_for_tests(unwritable_program_folder(dir));
    EXPECT_EQ(runtime_base_path(), home.path() / param.expected_below_home);
}

INSTANTIATE_TEST_SUITE_P(Linux, FallbackRules,
                         ::testing::Values(FallbackCase{"blank_data_dir_counts_as_unset", std::string("   "),
                                                        std::nullopt, ".local/share/Ballvane"},
                                           FallbackCase{"xdg_data_home_with_tilde", std::nullopt,
                                                        std::string("~/xdg"), "xdg/Ballvane"},
                                           FallbackCase{"blank_xdg_counts_as_unset", std::nullopt,
                                                        std::string(" "), ".local/share/Ballvane"},
                                           FallbackCase{"data_dir_wins_over_xdg", std::string("~/mine"),
                                                        std::string("~/xdg"), "mine"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppPaths, AnUnsetHomeFallsBackToTheAccountsHomeNotTheFileSystemRoot) {
    ScopedEnv home_env("HOME", std::nullopt);
    ScopedEnv data_env("BALLVANE_DATA_DIR", std::nullopt);
    ScopedEnv xdg_env("XDG_DATA_HOME", std::nullopt);
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(detail::preferred_user_data_root(), fs::path(account->pw_dir) / ".local/share/Ballvane");
}

TEST_F(AppPaths, ARelativeDataDirBecomesAnAbsolutePathAndARelativeXdgDataHomeIsIgnored) {
    TempDir home;
    ScopedEnv home_env("HOME", home.path().string());
    {
        ScopedEnv data_env("BALLVANE_DATA_DIR", std::string("relative/lw"));
        EXPECT_EQ(detail::preferred_user_data_root(), fs::current_path() / "relative" / "lw");
    }
    ScopedEnv data_env("BALLVANE_DATA_DIR", std::nullopt);
    ScopedEnv xdg_env("XDG_DATA_HOME", std::string("relative/lw"));
    EXPECT_EQ(detail::preferred_user_data_root(), home.path() / ".local/share/Ballvane");
}

// Another user must not read the account store's hashes or the vault.
TEST_F(AppPaths, ThePerUserWorkspaceFolderIsTheUsersAloneAlsoWhenAnOlderRunLeftItOpen) {
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "existing 0755 folder" : "new folder");
        TempDir dir, data;
        const fs::path workspace = data / "workspace";
        if (existed) {
            fs::create_directories(workspace);
            fs::permissions(workspace, fs::perms(0755));
        }
        ScopedEnv env("BALLVANE_DATA_DIR", workspace.string());
        set_executable_dir_for_tests(unwritable_program_folder(dir));
        ASSERT_EQ(runtime_base_path(), workspace);
        EXPECT_EQ(fs::status(workspace).permissions(), fs::perms(0700));
    }
}

TEST_F(AppPaths, RuntimePathJoinsComponentsWithoutCreatingThem) {
    TempDir program;
    set_executable_dir_for_tests(program.path());
    EXPECT_EQ(runtime_path(), program.path());
    EXPECT_EQ(runtime_path({"data", "Powerball.xlsx"}), program.path() / "data" / "Powerball.xlsx");
    EXPECT_FALSE(fs::exists(program / "data"));
}

TEST_F(AppPaths, ConcurrentProbesOfOneFolderNeverSendACallerToTheFallback) {
    TempDir program, data;
    ScopedEnv env("BALLVANE_DATA_DIR", data.path().string());
    set_executable_dir_for_tests(program.path());
    std::vector<std::thread> threads;
    std::atomic<int> fallbacks{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                if (runtime_base_path() != program.path())
                    ++fallbacks;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(fallbacks.load(), 0);
}

// A prefix laid out with the given files (a trailing slash makes a folder), with the
// program in <prefix>/bin.
struct LayoutCase {
    const char* name;
    std::vector<const char*> files;
    const char* resource_dir;  // relative to the prefix
    bool installed;
};

class ProgramLayouts : public AppPaths, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ProgramLayouts, DecideTheResourceFolderAndWhetherBinIsAWorkspace) {
    const auto& param = GetParam();
    TempDir prefix, data;
    ScopedEnv env("BALLVANE_DATA_DIR", data.path().string());
    fs::create_directories(prefix / "bin");
    for (const std::string file : param.files) {
        if (file.back() == '/')
            fs::create_directories(prefix / file);
        else
            bv::test::write_text_file(prefix / file, "1.0.0\n");
    }
    set_executable_dir_for_tests(prefix / "bin");

    EXPECT_EQ(is_installed_layout(), param.installed);
    EXPECT_EQ(bundled_path({"data", "Saturday.xlsx"}),
              prefix.path() / param.resource_dir / "data" / "Saturday.xlsx");
    EXPECT_EQ(runtime_base_path(), param.installed ? data.path() : prefix / "bin");
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, ProgramLayouts,
    ::testing::Values(
        LayoutCase{"installed_share_folder",
                   {"share/ballvane/VERSION", "share/ballvane/data/"},
                   "share/ballvane",
                   true},
        // Without VERSION the shipped workbooks and images must still be found.
        LayoutCase{"installed_without_version",
                   {"share/ballvane/data/", "share/ballvane/assets/"},
                   "share/ballvane",
                   true},
        // A data folder in bin is a workspace written there by an older program, not resources.
        LayoutCase{"installed_with_stale_workspace_in_bin",
                   {"share/ballvane/", "bin/data/"},
                   "share/ballvane",
                   true},
        LayoutCase{"build_tree_with_assets", {"bin/assets/", "bin/data/", "share/ballvane/"}, "bin", false},
        LayoutCase{"build_tree_with_version_only", {"bin/VERSION", "share/ballvane/"}, "bin", false},
        LayoutCase{"bare_program_folder", {}, "bin", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bv
