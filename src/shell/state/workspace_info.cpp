#include "shell/state/workspace_info.h"

#include "common/app_paths.h"
#include "maintenance/release_info.h"

namespace bv::shell {

WorkspaceInfo WorkspaceInfo::read() {
    WorkspaceInfo info;
    info.app_version = bv::get_app_version();
    info.platform_key = bv::get_platform_key();
    info.platform_label = bv::get_platform_label();
    info.runtime_root = bv::runtime_base_path();
    return info;
}

}  // namespace bv::shell
