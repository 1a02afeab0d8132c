#include "maintenance/release_info.h"

#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/text.h"

namespace bv {

std::string get_app_version() {
    try {
        std::string version = trim(read_file_bytes(bundled_path({"VERSION"}), 4096));
        return version.empty() ? DEFAULT_VERSION : version;
    } catch (const Error&) {
        return DEFAULT_VERSION;
    }
}

std::string get_business_name() {
    return BUSINESS_NAME;
}

std::string get_app_display_name() {
    return APP_DISPLAY_NAME;
}

std::string get_platform_label() {
#if defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#elif defined(__linux__)
    return "Linux";
#elif defined(__FreeBSD__)
    return "freebsd";
#else
    return "unknown";
#endif
}

std::string get_platform_key() {
#if defined(_WIN32)
    return "windows";
#elif defined(__APPLE__)
    return "macos";
#elif defined(__linux__)
    return "linux";
#elif defined(__FreeBSD__)
    return "freebsd";
#else
    return "unknown";
#endif
}

}  // namespace bv
