#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bv::test {

// One scripted answer of the local server.
struct HttpAnswer {
    int status = 200;
    std::string body;
    std::string content_type = "text/html; charset=utf-8";
    // Extra response headers, e.g. {"Location", "/elsewhere"} for a redirect.
    std::vector<std::pair<std::string, std::string>> headers;
    // Silence before anything of the answer is sent (cut short when the server stops).
    std::chrono::milliseconds delay{0};
    // Sent in chunks without a Content-Length.
    bool chunked = false;
    // When set, the body goes out chunked, one byte at a time with this pause before each.
    std::chrono::milliseconds trickle{0};
};

// Shorthands for the usual answers; adjust the fields for the rest.
inline HttpAnswer html_answer(std::string body, int status = 200) {
    HttpAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}
inline HttpAnswer json_answer(std::string body, int status = 200) {
    HttpAnswer answer = html_answer(std::move(body), status);
    answer.content_type = "application/json";
    return answer;
}
inline HttpAnswer redirect_answer(std::string location, int status = 302) {
    HttpAnswer answer = html_answer({}, status);
    answer.headers.emplace_back("Location", std::move(location));
    return answer;
}

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string body;
    // Header names in lower case.
    std::map<std::string, std::string> headers;
};

// An HTTP server on 127.0.0.1 at a port the system chooses, for tests that must not leave
// the machine. Routes are scripted per method and path (query strings ignored); a request
// for an unscripted route gets 404. Listening once constructed; the destructor releases
// held and delayed answers and stops the server.
//
//   LocalHttpServer server;
//   server.answer("GET", "/powerball/play", html_answer("<html>...</html>"));
//   server.answer_in_turn("POST", "/api", {html_answer("down", 500), json_answer("{...}")});
//   client.get(server.url() + "/powerball/play", ...);
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // "http://127.0.0.1:PORT", without a trailing slash.
    std::string url() const;

    // Every request for the route gets this answer.
    void answer(const std::string& method, const std::string& path, HttpAnswer answer);
    // Successive requests get successive answers; the last one repeats.
    void answer_in_turn(const std::string& method, const std::string& path, std::vector<HttpAnswer> answers);

    // Requests for the path (any method) wait after arriving until release(path).
    void hold(const std::string& path);
    void release(const std::string& path);

    // All requests received so far, in arrival order; only those for `path` when given.
    std::vector<ReceivedRequest> requests(const std::string& path = {}) const;
    // Waits until `count` requests for `path` have arrived; false on time-out.
    bool wait_for_requests(const std::string& path, std::size_t count,
                           std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bv::test
