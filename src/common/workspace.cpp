#include "common/workspace.h"

#include "common/app_paths.h"

namespace bv {

Workspace current_workspace() {
    return Workspace{runtime_base_path()};
}

}  // namespace bv
