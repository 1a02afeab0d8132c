#pragma once

#include <string>

namespace bv {

inline constexpr const char* DEFAULT_VERSION = "dev";
inline constexpr const char* BUSINESS_NAME = "Orrinwick";
inline constexpr const char* APP_DISPLAY_NAME = "Ballvane AI Pro";

// The trimmed content of the shipped VERSION file; "dev" when it is empty or unreadable.
std::string get_app_version();
std::string get_business_name();
std::string get_app_display_name();
// "Windows", "macOS", "Linux" or the system's own lower-case identifier.
std::string get_platform_label();
// "windows", "macos", "linux" or the same identifier.
std::string get_platform_key();

}  // namespace bv
