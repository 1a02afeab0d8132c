#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/processes.h"
#include "support/temp_dir.h"

namespace bv::test {

// A private copy of ballvane-cli (and of the shipped files named) in a temporary
// folder, so that its own folder, the runtime root, is a temporary one. The user data
// folder points into the sandbox too, so nothing outside it is ever touched.
class CliSandbox {
public:
    explicit CliSandbox(std::initializer_list<const char*> shipped_files = {});

    explicit CliSandbox(const std::vector<std::string>& shipped_files);

    std::filesystem::path app() const { return dir_.path() / "app"; }
    std::filesystem::path user_dir() const { return dir_.path() / "user"; }
    // A folder of the sandbox outside both, for files a test hands to the program.
    std::filesystem::path elsewhere() const { return dir_.path() / "elsewhere"; }
    // Removes everything the runs and the test left, keeping the copied program and shipped files.
    void reset() const;
    // Runs "ballvane-cli ARGS" (ARGS as shell words), with extra "NAME=value" words before it.
    ProcessResult run(const std::string& args, const std::string& environment = {},
                      const std::string& stdin_text = {}) const;

private:
    TempDir dir_;
    std::vector<std::string> kept_;
};

// A test suite whose tests share one sandbox, emptied before each test. A suite that
// needs shipped files beside the program names them by its own `shipped_files()`.
template <typename Suite>
class CliSuite : public testing::Test {
protected:
    static std::vector<std::string> shipped_files() { return {}; }
    static void SetUpTestSuite() { sandbox_ = std::make_unique<CliSandbox>(Suite::shipped_files()); }
    static void TearDownTestSuite() { sandbox_.reset(); }
    void SetUp() override { sandbox_->reset(); }

    static const CliSandbox& sandbox() { return *sandbox_; }
    static std::filesystem::path app() { return sandbox_->app(); }

private:
    static inline std::unique_ptr<CliSandbox> sandbox_;
};

}  // namespace bv::test
