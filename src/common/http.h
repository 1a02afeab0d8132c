#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"

namespace bv {

struct HttpRequestOptions {
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds connect_timeout{10000};
    // Longest wait for the next data of the response.
    std::chrono::milliseconds read_timeout{10000};
    // Longest time for the whole request, redirects included, however steadily the
    // server trickles its answer.
    std::chrono::milliseconds total_timeout{30000};
    std::size_t max_body_bytes = 8u << 20;
    long max_redirects = 5;
};

struct HttpResponse {
    long status = 0;
    // The body decoded to UTF-8 by the declared character set (UTF-8 when none);
    // bytes that do not decode become U+FFFD.
    std::string body;
    std::string content_type;
    std::string final_url;
};

// The core's one way to the network, replaceable in tests.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual HttpResponse get(const std::string& url, const HttpRequestOptions& options) = 0;
    // POST of a JSON body with only ordinary headers plus the JSON content type.
    virtual HttpResponse post_json(const std::string& url, const std::string& json_body,
                                   const HttpRequestOptions& options) = 0;
};

// The libcurl client; safe to use from several threads at once.
HttpClient& default_http_client();

}  // namespace bv
