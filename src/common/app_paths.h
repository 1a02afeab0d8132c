#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

namespace bv {

inline constexpr const char* APP_STORAGE_DIRNAME = "Ballvane";

// The folder everything is written to: the executable's folder when it is writable,
// otherwise the per-user data folder. Decided anew on every call.
std::filesystem::path runtime_base_path();

// runtime_base_path() joined with the components; creates nothing for them.
std::filesystem::path runtime_path(std::initializer_list<std::string> components = {});

// The read-only resource directory joined with the components: the executable's
// folder when it holds the resources, else <prefix>/share/ballvane. Checks nothing.
std::filesystem::path bundled_path(std::initializer_list<std::string> components = {});

// The folder of the running executable, absolute with links resolved. Tests may
// replace it to place the "program folder" where they want.
std::filesystem::path executable_dir();
void set_executable_dir_for_tests(const std::filesystem::path& dir);

namespace detail {
std::filesystem::path preferred_user_data_root();
bool is_writable_directory(const std::filesystem::path& path);
}  // namespace detail

}  // namespace bv
