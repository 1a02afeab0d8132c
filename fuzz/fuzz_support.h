#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/http.h"

namespace bv::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process, emptied for every input.
inline const std::filesystem::path& scratch_dir() {
    static const std::filesystem::path dir = [] {
        auto path = std::filesystem::temp_directory_path() / ("ballvane-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return dir;
}

inline void reset_scratch_dir() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_dir(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

inline std::filesystem::path write_scratch_file(const std::string& name, std::string_view bytes) {
    auto path = scratch_dir() / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Answers every request with the same body, as a hostile server would.
class ReplayHttpClient : public HttpClient {
public:
    explicit ReplayHttpClient(std::string body) : body_(std::move(body)) {}
    HttpResponse get(const std::string& url, const HttpRequestOptions&) override { return answer(url); }
    HttpResponse post_json(const std::string& url, const std::string&, const HttpRequestOptions&) override {
        return answer(url);
    }

private:
    HttpResponse answer(const std::string& url) const {
        HttpResponse response;
        response.status = 200;
        response.body = body_;
        response.content_type = "application/json";
        response.final_url = url;
        return response;
    }
    std::string body_;
};

}  // namespace bv::fuzz
