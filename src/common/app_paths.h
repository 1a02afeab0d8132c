#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

namespace bv {

inline constexpr const char* APP_STORAGE_DIRNAME = "Ballvane";

// The folder everything is written to: the executable's folder when it is writable and
// not an installed layout, otherwise the per-user data folder. Decided anew on every call.
std::filesystem::path runtime_base_path();

// runtime_base_path() joined with the components; creates nothing for them.
std::filesystem::path runtime_path(std::initializer_list<std::string> components = {});

// The read-only resource directory joined with the components: <prefix>/share/ballvane
// for an installed layout, else the executable's folder. Checks nothing else.
std::filesystem::path bundled_path(std::initializer_list<std::string> components = {});

// An installed layout is <prefix>/bin holding the programs with <prefix>/share/ballvane
// beside it; it is never portable, however writable bin/ is. A program folder that holds
// the resources itself (assets/ or VERSION, as the build tree does) is portable.
bool is_installed_layout();

// The folder of the running executable, absolute with links resolved. Tests may
// replace it to place the "program folder" where they want.
std::filesystem::path executable_dir();
void set_executable_dir_for_tests(const std::filesystem::path& dir);

namespace detail {
std::filesystem::path preferred_user_data_root();
bool is_writable_directory(const std::filesystem::path& path);
}  // namespace detail

}  // namespace bv
