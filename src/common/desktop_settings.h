#pragma once

#include <filesystem>

namespace bv {

// The desktop window's own choices that outlive a program run, in the workspace's
// desktop_settings.json. Missing or unreadable, it reads as the defaults.
struct DesktopSettings {
    // Closing the window leaves the app checking from the tray; off, closing ends it.
    bool keep_checking_in_tray = false;
};

DesktopSettings load_desktop_settings(const std::filesystem::path& file);
// Throws as the document writer does.
void save_keep_checking_in_tray(const std::filesystem::path& file, bool keep);

}  // namespace bv
