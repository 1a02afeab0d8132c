#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace bv::test {

// A private copy of ballvane-cli (and of the shipped files named) in a temporary
// folder, so that its own folder, the runtime root, is a temporary one. The user data
// folder points into the sandbox too, so nothing outside it is ever touched.
class CliSandbox {
public:
    explicit CliSandbox(std::initializer_list<const char*> shipped_files = {});

    std::filesystem::path app() const { return dir_.path() / "app"; }
    std::filesystem::path user_dir() const { return dir_.path() / "user"; }
    // Removes everything the runs left, keeping the copied program and shipped files.
    void reset() const;
    // Runs "ballvane-cli ARGS" (ARGS as shell words), with extra "NAME=value" words before it.
    ProcessResult run(const std::string& args, const std::string& environment = {},
                      const std::string& stdin_text = {}) const;

private:
    TempDir dir_;
    std::vector<std::string> kept_;
};

}  // namespace bv::test
