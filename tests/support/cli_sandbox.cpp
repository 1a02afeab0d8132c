#include "support/cli_sandbox.h"

#include <algorithm>

namespace bv::test {

namespace fs = std::filesystem;

CliSandbox::CliSandbox(std::initializer_list<const char*> shipped_files)
    : CliSandbox(std::vector<std::string>(shipped_files.begin(), shipped_files.end())) {}

CliSandbox::CliSandbox(const std::vector<std::string>& shipped_files) : kept_{"ballvane-cli"} {
    fs::create_directories(app());
    kept_.insert(kept_.end(), shipped_files.begin(), shipped_files.end());
    for (const auto& name : kept_)
        fs::copy(fs::path(BV_BIN_DIR) / name, app() / name, fs::copy_options::recursive);
}

void CliSandbox::reset() const {
    for (const auto& entry : fs::directory_iterator(app())) {
        const auto name = entry.path().filename().string();
        if (std::find(kept_.begin(), kept_.end(), name) == kept_.end())
            fs::remove_all(entry.path());
    }
    fs::remove_all(user_dir());
    fs::remove_all(elsewhere());
}

ProcessResult CliSandbox::run(const std::string& args, const std::string& environment,
                              const std::string& stdin_text) const {
    return run_process("BALLVANE_DATA_DIR='" + user_dir().string() + "' " + environment + " '" +
                           (app() / "ballvane-cli").string() + "' " + args,
                       stdin_text);
}

}  // namespace bv::test
