#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/document_update.h"
#include "common/errors.h"
#include "common/file_lock.h"
#include "common/json_document.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using test::read_text_file;
using test::TempDir;
using test::write_text_file;

// Watches the system calls of a save and fails the one chosen; the real calls do the rest.
struct CallLog {
    std::map<int, std::string> open_paths;
    std::vector<std::string> fsynced;
    std::vector<mode_t> modes;
    std::string fail_call;  // "open-temp", "write", "rename"
    int fail_errno = 0;
};

CallLog* active_log = nullptr;

bool is_temp(const char* path) {
    return std::strstr(path, ".tmp-") != nullptr;
}

class ScopedCalls {
public:
    explicit ScopedCalls(CallLog& log) {
        active_log = &log;
        detail::FileSystemCalls& calls = detail::file_system_calls();
        calls.open = [](const char* path, int flags, mode_t mode) {
            if (active_log->fail_call == "open-temp" && is_temp(path)) {
                errno = active_log->fail_errno;
                return -1;
            }
            int fd = ::open(path, flags, mode);
            if (fd >= 0)
                active_log->open_paths[fd] = path;
            return fd;
        };
        calls.write = [](int fd, const void* data, std::size_t size) -> ssize_t {
            if (active_log->fail_call == "write") {
                errno = active_log->fail_errno;
                return -1;
            }
            return ::write(fd, data, size);
        };
        calls.fsync = [](int fd) {
            active_log->fsynced.push_back(active_log->open_paths[fd]);
            return ::fsync(fd);
        };
        calls.fchmod = [](int fd, mode_t mode) {
            active_log->modes.push_back(mode);
            return ::fchmod(fd, mode);
        };
        calls.rename = [](const char* from, const char* to) {
            if (active_log->fail_call == "rename") {
                errno = active_log->fail_errno;
                return -1;
            }
            return ::rename(from, to);
        };
    }
    ~ScopedCalls() {
        detail::file_system_calls() = detail::real_file_system_calls();
        active_log = nullptr;
    }
    ScopedCalls(const ScopedCalls&) = delete;
    ScopedCalls& operator=(const ScopedCalls&) = delete;
};

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (is_atomic_temp_name(entry.path().filename().string()))
            names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(AtomicSave, FsyncsTheFileAndThenItsFolderAndKeepsPrivateBits) {
    TempDir dir;
    fs::path target = dir / "account_access.json";
    write_text_file(target, "old");
    fs::permissions(target, fs::perms(0600));
    CallLog log;
    {
        ScopedCalls calls(log);
        write_file_atomic(target, "new");
    }
    EXPECT_EQ(read_text_file(target), "new");
    EXPECT_EQ(mode_of(target), 0600u);
    ASSERT_EQ(log.fsynced.size(), 2u);
    EXPECT_TRUE(is_temp(log.fsynced[0].c_str())) << log.fsynced[0];
    EXPECT_EQ(fs::path(log.fsynced[1]), dir.path());
    EXPECT_EQ(log.modes, std::vector<mode_t>{0600});
}

TEST(AtomicSave, ADocumentTheSaveCreatesIsTheUsersAloneUnlessEveryoneIsAsked) {
    TempDir dir;
    const mode_t previous = ::umask(022);
    write_file_atomic(dir / "line_vault.json", "{}");
    write_file_atomic(dir / "run.csv", "a", NewFileAccess::Everyone);
    ::umask(previous);
    EXPECT_EQ(mode_of(dir / "line_vault.json"), 0600u);
    EXPECT_EQ(mode_of(dir / "run.csv"), 0644u);
}

TEST(AtomicSave, WritesThroughASymlinkToItsTarget) {
    TempDir dir;
    fs::create_directories(dir / "real");
    write_text_file(dir / "real" / "Saturday.xlsx", "old");
    fs::create_symlink(dir / "real" / "Saturday.xlsx", dir / "Saturday.xlsx");
    write_file_atomic(dir / "Saturday.xlsx", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "Saturday.xlsx"));
    EXPECT_EQ(read_text_file(dir / "real" / "Saturday.xlsx"), "new");
    EXPECT_TRUE(leftovers(dir / "real").empty());
}

TEST(AtomicSave, RefusesAReadOnlyTargetNamingTheUsersFile) {
    TempDir dir;
    fs::path target = dir / "Saturday.xlsx";
    write_text_file(target, "old");
    fs::permissions(target, fs::perms(0444));
    try {
        write_file_atomic(target, "new");
        FAIL() << "a read-only file was replaced";
    } catch (const IoError& error) {
        EXPECT_EQ(std::string(error.what()), "Could not save " + target.string() + ": the file is read-only");
    }
    EXPECT_EQ(read_text_file(target), "old");
    EXPECT_EQ(mode_of(target), 0444u);
}

// Where no temporary file can be made or renamed, a writable target is overwritten in place.
struct NoRenameCase {
    const char* name;
    const char* fail_call;
    int fail_errno;
};

class WithoutRename : public ::testing::TestWithParam<NoRenameCase> {};

TEST_P(WithoutRename, OverwritesTheWritableTargetInPlace) {
    TempDir dir;
    fs::path target = dir / "results.csv";
    write_text_file(target, "old content that is longer");
    CallLog log;
    log.fail_call = GetParam().fail_call;
    log.fail_errno = GetParam().fail_errno;
    {
        ScopedCalls calls(log);
        write_file_atomic(target, "new");
    }
    EXPECT_EQ(read_text_file(target), "new");
    EXPECT_TRUE(leftovers(dir.path()).empty());
    EXPECT_NE(std::find(log.fsynced.begin(), log.fsynced.end(), target.string()), log.fsynced.end());
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutRename,
                         ::testing::Values(NoRenameCase{"ReadOnlyFolder", "open-temp", EACCES},
                                           NoRenameCase{"TargetOnItsOwnMount", "rename", EXDEV},
                                           NoRenameCase{"BusyTarget", "rename", EBUSY}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    const char* fail_call;
    int fail_errno;
    bool target_exists;
};

class FailedSave : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedSave, NamesTheUsersFileLeavesItAndNoTemporary) {
    TempDir dir;
    fs::path target = dir / "line_vault.json";
    if (GetParam().target_exists)
        write_text_file(target, "old");
    CallLog log;
    log.fail_call = GetParam().fail_call;
    log.fail_errno = GetParam().fail_errno;
    try {
        ScopedCalls calls(log);
        write_file_atomic(target, "new");
        FAIL() << "the save reported success";
    } catch (const IoError& error) {
        std::string prefix =
            "Could not save " + target.string() + ": " + std::strerror(GetParam().fail_errno);
        EXPECT_EQ(std::string(error.what()).substr(0, prefix.size()), prefix) << error.what();
    }
    EXPECT_EQ(fs::exists(target), GetParam().target_exists);
    if (GetParam().target_exists) {
        EXPECT_EQ(read_text_file(target), "old");
    }
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedSave,
                         ::testing::Values(FailureCase{"DiskFull", "write", ENOSPC, true},
                                           FailureCase{"RenameFailsWithAnIoError", "rename", EIO, true},
                                           FailureCase{"NewFileInAReadOnlyFolder", "open-temp", EACCES,
                                                       false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileLock, ExcludesAnotherProcessUntilReleased) {
    TempDir dir;
    fs::path lock_file = document_lock_path(dir / "line_vault.json");
    auto child_can_lock = [&] {
        pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(FileLock::try_acquire(lock_file) ? 0 : 1);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    {
        FileLock held(lock_file);
        EXPECT_FALSE(child_can_lock());
        EXPECT_FALSE(FileLock::try_acquire(lock_file)) << "a second open in this process must wait too";
    }
    EXPECT_TRUE(child_can_lock());
    EXPECT_EQ(lock_file.filename(), ".line_vault.json.lock");
}

// Whether a forked child can take the lock in the mode at once.
bool other_process_can_lock(const fs::path& lock_file, LockMode mode) {
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(FileLock::try_acquire(lock_file, mode) ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileLock, SharedHoldersExcludeOnlyAnExclusiveOne) {
    TempDir dir;
    fs::path lock_file = workspace_lock_path(dir.path());
    {
        FileLock reader(lock_file, LockMode::Shared);
        EXPECT_TRUE(other_process_can_lock(lock_file, LockMode::Shared));
        EXPECT_FALSE(other_process_can_lock(lock_file, LockMode::Exclusive));
    }
    FileLock whole(lock_file, LockMode::Exclusive);
    EXPECT_FALSE(other_process_can_lock(lock_file, LockMode::Shared));
}

// A holder stopped as Ctrl+Z stops it: the writer says whom it waits for, gives up at
// the bound and leaves the document as it was.
TEST(FileLock, AWaitForAStoppedHolderIsToldAndBounded) {
    TempDir dir;
    const fs::path vault = dir / "line_vault.json";
    write_text_file(vault, R"({"saved_lines": []})");
    test::StoppedHolder holder(vault);
    std::vector<std::string> notices;
    set_lock_wait_listener([&](const std::string& notice) { notices.push_back(notice); });
    test::ScopedEnv bound("BALLVANE_LOCK_WAIT_MS", "1500");
    const auto start = std::chrono::steady_clock::now();
    std::string failure;
    try {
        update_json_document(vault, [](std::optional<Json>& document) {
            (*document)["saved_lines"].push_back("lost?");
            return true;
        });
    } catch (const LockTimeoutError& error) {
        failure = error.what();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    set_lock_wait_listener({});

    const std::string whom = "another Ballvane process (pid " + std::to_string(holder.pid()) +
                             ") to finish with " + vault.string();
    EXPECT_EQ(notices, std::vector<std::string>{"waiting for " + whom + "..."});
    EXPECT_EQ(failure, "Gave up after 1500 ms waiting for " + whom + "; nothing was changed.");
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(read_text_file(vault), R"({"saved_lines": []})");
}

// A lock file may be a link someone left: it is never followed, so nothing appears
// where it points.
TEST(FileLock, ADanglingLinkInPlaceOfALockFileCreatesNothingOutside) {
    TempDir dir;
    TempDir outside;
    fs::create_directories(dir / "data");
    fs::create_symlink(outside / "planted", document_lock_path(dir / "data" / "Powerball.xlsx"));
    try {
        DocumentLock lock(dir / "data" / "Powerball.xlsx");
        FAIL() << "the lock was taken through the link";
    } catch (const IoError& error) {
        EXPECT_NE(std::string(error.what()).find("symbolic link"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "planted")));
}

TEST(DocumentSize, ADocumentPastTheLimitIsRefusedAndLeftUntouched) {
    TempDir dir;
    fs::path path = dir / "line_vault.json";
    write_text_file(path, "{}");
    fs::resize_file(path, MAX_DOCUMENT_BYTES + 1);  // sparse: no real disk use
    bool called = false;
    try {
        update_json_document(path, [&](std::optional<Json>&) { return called = true; });
        FAIL() << "an oversized document was read";
    } catch (const DocumentTooLargeError& error) {
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("left unchanged"), std::string::npos);
    }
    EXPECT_FALSE(called);
    EXPECT_THROW(append_to_json_array_document(path, Json::object()), DocumentTooLargeError);
    EXPECT_EQ(fs::file_size(path), MAX_DOCUMENT_BYTES + 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3)
        << "only the document, its lock file and the workspace's";
}

TEST(ArrayAppend, GivesTheSameBytesAsRewritingTheWholeArray) {
    TempDir dir;
    fs::path path = dir / "auto_history.json";
    Json expected = Json::array();
    for (int i = 0; i < 3; ++i) {
        Json entry = {{"time", "t" + std::to_string(i)}, {"lines", {{1, 2}, {3}}}, {"name", "Zo\u00eb"}};
        append_to_json_array_document(path, entry);
        expected.push_back(entry);
        EXPECT_EQ(read_text_file(path), dump_json_document(expected)) << "after " << i + 1;
    }
}

TEST(ArrayAppend, StartsAfreshFromAnEmptyArrayOrKeepsAnotherShapeAside) {
    TempDir dir;
    fs::path path = dir / "auto_history.json";
    write_text_file(path, "[ ]\n");
    append_to_json_array_document(path, Json{{"n", 1}});
    EXPECT_EQ(read_text_file(path), dump_json_document(Json::array({Json{{"n", 1}}})));

    write_text_file(path, R"({"not": "a list"})");
    append_to_json_array_document(path, Json{{"n", 2}});
    EXPECT_EQ(read_text_file(path), dump_json_document(Json::array({Json{{"n", 2}}})));
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        kept += entry.path().filename().string().rfind("auto_history.json.corrupt-", 0) == 0;
    EXPECT_EQ(kept, 1);
}

TEST(StaleTemporaries, OnlyThoseOfDocumentsNoOneWritesAreRemoved) {
    TempDir dir;
    const std::string stale = ".line_vault.json.tmp-0123456789ab";
    const std::string busy = ".account_access.json.tmp-ba9876543210";
    const std::string foreign = ".notes.tmp-draft";
    for (const auto& name : {stale, busy, foreign})
        write_text_file(dir / name, "x");
    FileLock writing(document_lock_path(dir / "account_access.json"));
    EXPECT_EQ(remove_stale_temporaries(dir.path()), 1);
    EXPECT_FALSE(fs::exists(dir / stale));
    EXPECT_TRUE(fs::exists(dir / busy));
    EXPECT_TRUE(fs::exists(dir / foreign));
}

}  // namespace
}  // namespace bv
