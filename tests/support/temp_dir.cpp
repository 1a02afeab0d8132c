#include "support/temp_dir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "common/app_paths.h"

namespace bv::test {

TempDir::TempDir() {
    std::random_device device;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("bv-test-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("could not create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name))
        previous_ = old;
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

ScopedWorkspace::ScopedWorkspace() {
    set_executable_dir_for_tests(dir_.path());
}

ScopedWorkspace::~ScopedWorkspace() {
    set_executable_dir_for_tests({});
}

std::filesystem::path fixture_path(const std::string& relative) {
    return std::filesystem::path(BV_FIXTURES_DIR) / relative;
}

void write_text_file(const std::filesystem::path& path, const std::string& text) {
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("could not write " + path.string());
}

std::string read_text_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("could not read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ProcessResult run_process(const std::string& command_line, const std::string& stdin_text) {
    TempDir dir;
    auto in_path = dir / "stdin";
    auto out_path = dir / "stdout";
    auto err_path = dir / "stderr";
    write_text_file(in_path, stdin_text);
    std::string full = "(" + command_line + ") <'" + in_path.string() + "' >'" + out_path.string() + "' 2>'" +
                       err_path.string() + "'";
    int status = std::system(full.c_str());
    ProcessResult result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_text_file(out_path);
    result.err = read_text_file(err_path);
    return result;
}

}  // namespace bv::test
