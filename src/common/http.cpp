#include "common/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "common/charset.h"

namespace bv {

namespace {

using Clock = std::chrono::steady_clock;

struct Transfer {
    std::string raw_body;
    std::size_t max_body_bytes = 0;
    bool body_too_large = false;
    // Reason phrase of the last status line; a redirect chain has several.
    std::string reason;
    Clock::time_point last_activity = Clock::now();
    bool connected = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    transfer->last_activity = Clock::now();
    if (transfer->raw_body.size() + bytes > transfer->max_body_bytes) {
        transfer->body_too_large = true;
        return 0;
    }
    transfer->raw_body.append(data, bytes);
    return bytes;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    transfer->last_activity = Clock::now();
    std::string_view line(data, bytes);
    if (line.substr(0, 5) == "HTTP/") {
        auto first_space = line.find(' ');
        auto second_space =
            first_space == std::string_view::npos ? first_space : line.find(' ', first_space + 1);
        transfer->reason.clear();
        if (second_space != std::string_view::npos) {
            std::string_view reason = line.substr(second_space + 1);
            while (!reason.empty() &&
                   (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' '))
                reason.remove_suffix(1);
            transfer->reason = std::string(reason);
        }
    }
    return bytes;
}

// Called once a connection is ready, before each request of a redirect chain is sent:
// from here on every silence counts against the read time-out.
int on_connected(void* user, char*, char*, int, int) {
    auto* transfer = static_cast<Transfer*>(user);
    transfer->connected = true;
    transfer->last_activity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void ensure_curl_initialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string http_status_description(long status, const std::string& reason) {
    std::string text = "HTTP error " + std::to_string(status);
    if (!reason.empty())
        text += ": " + reason;
    return text;
}

// Runs the transfer on its own multi handle so the wait for data can be timed
// to the millisecond (libcurl's low-speed limit only counts whole seconds).
enum class TimedOut { No, Read, Total };

CURLcode run_transfer(CURL* easy, Transfer& transfer, const HttpRequestOptions& options,
                      TimedOut& timed_out) {
    const auto deadline = Clock::now() + options.total_timeout;
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi)
        throw HttpError("could not start an HTTP transfer");
    curl_multi_add_handle(multi.get(), easy);
    int running = 1;
    // Stays an error unless libcurl reports the transfer as done.
    CURLcode result = CURLE_RECV_ERROR;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        if (!running)
            break;
        auto now = Clock::now();
        auto idle = now - transfer.last_activity;
        if (transfer.connected && idle >= options.read_timeout) {
            timed_out = TimedOut::Read;
            break;
        }
        if (now >= deadline) {
            timed_out = TimedOut::Total;
            break;
        }
        auto left = deadline - now;
        if (transfer.connected)
            left = std::min(left, options.read_timeout - idle);
        long long left_ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        int wait_ms = static_cast<int>(std::clamp<long long>(left_ms, 1, 200));
        curl_multi_poll(multi.get(), nullptr, 0, wait_ms, nullptr);
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi.get(), easy);
    return result;
}

class CurlHttpClient : public HttpClient {
public:
    HttpResponse get(const std::string& url, const HttpRequestOptions& options) override {
        return perform(url, nullptr, options);
    }

    HttpResponse post_json(const std::string& url, const std::string& json_body,
                           const HttpRequestOptions& options) override {
        return perform(url, &json_body, options);
    }

private:
    HttpResponse perform(const std::string& url, const std::string* post_body,
                         const HttpRequestOptions& options) {
        ensure_curl_initialised();
        std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
        if (!easy)
            throw HttpError("could not start an HTTP transfer");
        Transfer transfer;
        transfer.max_body_bytes = options.max_body_bytes;
        char error_buffer[CURL_ERROR_SIZE] = {};

        std::unique_ptr<curl_slist, SlistDeleter> headers;
        auto add_header = [&headers](const std::string& line) {
            curl_slist* extended = curl_slist_append(headers.get(), line.c_str());
            if (!extended)
                throw HttpError("could not build the HTTP request headers");
            static_cast<void>(headers.release());
            headers.reset(extended);
        };
        for (const auto& [name, value] : options.headers)
            add_header(name + ": " + value);
        if (post_body)
            add_header("Content-Type: application/json");

        CURL* h = easy.get();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, options.max_redirects);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_body_bytes));
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, on_connected);
        curl_easy_setopt(h, CURLOPT_PREREQDATA, &transfer);
        if (headers)
            curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        if (post_body) {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, post_body->data());
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
        }

        TimedOut timed_out = TimedOut::No;
        CURLcode code = run_transfer(h, transfer, options, timed_out);
        if (timed_out == TimedOut::Read) {
            throw HttpError("timed out after " + std::to_string(options.read_timeout.count()) +
                            " ms without data from " + url);
        }
        if (timed_out == TimedOut::Total) {
            throw HttpError("timed out after " + std::to_string(options.total_timeout.count()) +
                            " ms before the whole response from " + url + " had arrived");
        }
        if (transfer.body_too_large || code == CURLE_FILESIZE_EXCEEDED) {
            throw HttpError("response body exceeds the limit of " + std::to_string(options.max_body_bytes) +
                            " bytes");
        }
        if (code != CURLE_OK) {
            std::string detail =
                error_buffer[0] ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
            throw HttpError(detail);
        }
        return finish(h, transfer);
    }

    static HttpResponse finish(CURL* h, Transfer& transfer) {
        HttpResponse response;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
        if (response.status >= 400 && response.status <= 599)
            throw HttpError(http_status_description(response.status, transfer.reason));
        char* content_type = nullptr;
        curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &content_type);
        if (content_type)
            response.content_type = content_type;
        char* final_url = nullptr;
        curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &final_url);
        if (final_url)
            response.final_url = final_url;
        response.body = decode_to_utf8(transfer.raw_body, charset_from_content_type(response.content_type));
        return response;
    }
};

}  // namespace

HttpClient& default_http_client() {
    static CurlHttpClient client;
    return client;
}

}  // namespace bv
