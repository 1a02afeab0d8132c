#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/workspace.h"

namespace bv::test {

// A fresh folder under the system's temporary directory, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable for the lifetime of the object and restores it after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// A workspace for core tests: the "program folder" (runtime root) is a temp folder.
class ScopedWorkspace {
public:
    ScopedWorkspace();
    ~ScopedWorkspace();
    const std::filesystem::path& root() const { return dir_.path(); }
    bv::Workspace workspace() const { return {dir_.path()}; }

private:
    TempDir dir_;
};

std::filesystem::path fixture_path(const std::string& relative);
void write_text_file(const std::filesystem::path& path, const std::string& text);
std::string read_text_file(const std::filesystem::path& path);

struct ProcessResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};
// Runs a command line through /bin/sh with extra "NAME=value" environment entries.
ProcessResult run_process(const std::string& command_line, const std::string& stdin_text = {});

}  // namespace bv::test
