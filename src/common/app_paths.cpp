#include "common/app_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "common/random.h"
#include "common/text.h"

namespace bv {

namespace fs = std::filesystem;

namespace {

std::mutex& override_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<fs::path>& executable_dir_override() {
    static std::optional<fs::path> value;
    return value;
}

// The root found first for a program folder and user data folder, kept for the rest of
// the process so that every document of one run lands in one place.
std::mutex& root_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::pair<fs::path, fs::path>, fs::path>& decided_roots() {
    static std::map<std::pair<fs::path, fs::path>, fs::path> roots;
    return roots;
}

// A name no other probe uses, in this process or another, so no probe can delete the
// file another one just wrote.
std::string probe_name() {
    static std::atomic<unsigned long> attempt{0};
    return ".write-test-" + std::to_string(::getpid()) + "-" + std::to_string(++attempt) + "-" +
           hex_encode(secure_random_bytes(4));
}

std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// HOME first, then the account database, as a shell resolves "~" when HOME is unset
// (services and cron jobs often run without it).
fs::path home_dir() {
    std::string home = env_text("HOME");
    if (!home.empty())
        return fs::path(home);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return fs::path(found->pw_dir);
    return fs::path("/");
}

fs::path expand_user(const std::string& value) {
    if (value == "~")
        return home_dir();
    if (value.rfind("~/", 0) == 0)
        return home_dir() / value.substr(2);
    return fs::path(value);
}

fs::path join(fs::path base, std::initializer_list<std::string> components) {
    for (const auto& part : components)
        base /= part;
    return base;
}

// Only shipped files mark a resource folder: "data" also appears wherever a portable
// workspace has been written.
bool holds_resources(const fs::path& dir) {
    std::error_code error;
    return fs::is_directory(dir / "assets", error) || fs::is_regular_file(dir / "VERSION", error);
}

fs::path installed_resource_dir(const fs::path& exe_dir) {
    return exe_dir.parent_path() / "share" / "ballvane";
}

// The account store's hashes and the vault live here, so no other user may list or
// read the folder; one made readable by an older version is narrowed too.
void make_private_folder(const fs::path& folder) {
    fs::create_directories(folder);
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        ::chmod(folder.c_str(), info.st_mode & 07700);
}

}  // namespace

fs::path executable_dir() {
    {
        std::lock_guard lock(override_mutex());
        if (executable_dir_override())
            return *executable_dir_override();
    }
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return fs::absolute(fs::current_path());
    return fs::weakly_canonical(exe).parent_path();
}

void set_executable_dir_for_tests(const fs::path& dir) {
    std::lock_guard lock(override_mutex());
    if (dir.empty()) {
        executable_dir_override().reset();
    } else {
        executable_dir_override() = fs::absolute(dir);
    }
}

namespace detail {

fs::path preferred_user_data_root() {
    // Every workspace path is absolute, also when a variable names a relative folder.
    std::string explicit_dir = trim(env_text("BALLVANE_DATA_DIR"));
    if (!explicit_dir.empty())
        return fs::absolute(expand_user(explicit_dir));
#if defined(_WIN32)
    std::string local = env_text("LOCALAPPDATA");
    if (local.empty())
        local = env_text("APPDATA");
    if (!local.empty())
        return fs::path(local) / APP_STORAGE_DIRNAME;
#elif defined(__APPLE__)
    return home_dir() / "Library" / "Application Support" / APP_STORAGE_DIRNAME;
#endif
    // The XDG rules make a relative value invalid, to be ignored.
    std::string xdg = trim(env_text("XDG_DATA_HOME"));
    if (!xdg.empty() && expand_user(xdg).is_absolute())
        return expand_user(xdg) / APP_STORAGE_DIRNAME;
    return home_dir() / ".local" / "share" / APP_STORAGE_DIRNAME;
}

bool is_writable_directory(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error)
        return false;
    fs::path probe = path / probe_name();
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << "ok";
        out.close();
        if (!out)
            return false;
    }
    return fs::remove(probe, error) && !error;
}

}  // namespace detail

bool is_installed_layout() {
    fs::path exe = executable_dir();
    std::error_code error;
    return !holds_resources(exe) && fs::is_directory(installed_resource_dir(exe), error);
}

fs::path runtime_base_path() {
    fs::path candidate = executable_dir();
    fs::path fallback = detail::preferred_user_data_root();
    std::lock_guard lock(root_mutex());
    auto& roots = decided_roots();
    auto decided = roots.find({candidate, fallback});
    if (decided != roots.end())
        return decided->second;
    fs::path root = candidate;
    if (is_installed_layout() || !detail::is_writable_directory(candidate)) {
        make_private_folder(fallback);
        root = fallback;
    }
    roots.emplace(std::pair(candidate, fallback), root);
    return root;
}

fs::path runtime_path(std::initializer_list<std::string> components) {
    return join(runtime_base_path(), components);
}

fs::path bundled_path(std::initializer_list<std::string> components) {
    fs::path exe = executable_dir();
    return join(is_installed_layout() ? installed_resource_dir(exe) : exe, components);
}

}  // namespace bv
