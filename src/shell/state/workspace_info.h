#pragma once

#include <filesystem>
#include <string>

namespace bv::shell {

// The release and workspace facts that the sidebar, the help text and the maintenance
// actions read, taken once at start; the update summary is the one that changes.
struct WorkspaceInfo {
    std::string app_version;
    std::string platform_key;
    std::string platform_label;
    std::filesystem::path runtime_root;
    std::string current_update_summary = "Updates not checked yet.";

    // The facts of this program and its workspace folder.
    static WorkspaceInfo read();
};

}  // namespace bv::shell
