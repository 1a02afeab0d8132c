#include "support/local_http_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#if defined(__SANITIZE_THREAD__)
// Debian's libcpp-httplib is not built with ThreadSanitizer, so accesses made inside it
// between its own worker threads cannot be judged; reports from it are not ours.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\nrace:libcpp-httplib.so\n";
}
#endif

namespace bv::test {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

struct Route {
    std::vector<HttpAnswer> answers;
    std::size_t served = 0;
};

}  // namespace

struct LocalHttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    std::map<std::string, Route> routes;  // key "METHOD path"
    std::set<std::string> held;
    std::vector<ReceivedRequest> received;

    void handle(const httplib::Request& request, httplib::Response& response) {
        ReceivedRequest record{request.method, request.path, request.body, {}};
        for (const auto& [name, value] : request.headers)
            record.headers[lower(name)] = value;

        std::unique_lock lock(mutex);
        received.push_back(record);
        changed.notify_all();
        changed.wait(lock, [&] { return stopping || held.count(request.path) == 0; });
        auto it = routes.find(request.method + " " + request.path);
        if (it == routes.end() || it->second.answers.empty()) {
            response.status = 404;
            response.set_content("not found", "text/plain");
            return;
        }
        Route& route = it->second;
        HttpAnswer answer = route.answers[std::min(route.served, route.answers.size() - 1)];
        ++route.served;
        if (answer.delay.count() > 0)
            changed.wait_for(lock, answer.delay, [&] { return stopping; });
        lock.unlock();
        send(answer, response);
    }

    static void trickle(const HttpAnswer& answer, httplib::Response& response) {
        auto body = std::make_shared<std::string>(answer.body);
        auto pause = answer.trickle;
        response.set_chunked_content_provider(answer.content_type,
                                              [body, pause](std::size_t offset, httplib::DataSink& sink) {
                                                  if (offset >= body->size()) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  std::this_thread::sleep_for(pause);
                                                  return sink.write(body->data() + offset, 1);
                                              });
    }

    static void send(const HttpAnswer& answer, httplib::Response& response) {
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers)
            response.set_header(name, value);
        if (answer.trickle.count() > 0) {
            trickle(answer, response);
            return;
        }
        if (!answer.chunked) {
            response.set_content(answer.body, answer.content_type);
            return;
        }
        auto body = std::make_shared<std::string>(answer.body);
        response.set_chunked_content_provider(answer.content_type,
                                              [body](std::size_t offset, httplib::DataSink& sink) {
                                                  constexpr std::size_t CHUNK = 64 * 1024;
                                                  if (offset >= body->size()) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  std::size_t size = std::min(CHUNK, body->size() - offset);
                                                  return sink.write(body->data() + offset, size);
                                              });
    }
};

LocalHttpServer::LocalHttpServer() : impl_(std::make_unique<Impl>()) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        impl_->handle(request, response);
    };
    impl_->server.Get(".*", handler);
    impl_->server.Post(".*", handler);
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0)
        throw std::runtime_error("the local HTTP server could not bind to 127.0.0.1");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    while (!impl_->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpServer::~LocalHttpServer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    impl_->server.stop();
    impl_->thread.join();
}

std::string LocalHttpServer::url() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

void LocalHttpServer::answer(const std::string& method, const std::string& path, HttpAnswer answer) {
    answer_in_turn(method, path, {std::move(answer)});
}

void LocalHttpServer::answer_in_turn(const std::string& method, const std::string& path,
                                     std::vector<HttpAnswer> answers) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[method + " " + path] = Route{std::move(answers), 0};
}

void LocalHttpServer::hold(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    impl_->held.insert(path);
}

void LocalHttpServer::release(const std::string& path) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->held.erase(path);
    }
    impl_->changed.notify_all();
}

std::vector<ReceivedRequest> LocalHttpServer::requests(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<ReceivedRequest> selected;
    for (const auto& request : impl_->received) {
        if (path.empty() || request.path == path)
            selected.push_back(request);
    }
    return selected;
}

bool LocalHttpServer::wait_for_requests(const std::string& path, std::size_t count,
                                        std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(impl_->received.begin(), impl_->received.end(),
                                                      [&](const auto& r) { return r.path == path; })) >=
               count;
    });
}

}  // namespace bv::test
