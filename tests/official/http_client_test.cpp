#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/charset.h"
#include "common/http.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

using namespace std::chrono_literals;
using test::HttpAnswer;

class HttpClientTest : public ::testing::Test {
protected:
    test::LocalHttpServer server;
    HttpRequestOptions options;

    HttpResponse get(const std::string& path) {
        return default_http_client().get(server.url() + path, options);
    }

    std::string failure_of(const std::string& path) {
        try {
            get(path);
        } catch (const HttpError& error) {
            return error.what();
        }
        return "no failure";
    }
};

TEST_F(HttpClientTest, GetSendsTheRequestHeadersAndReturnsTheBody) {
    server.answer("GET", "/page", test::html_answer("<p>hello</p>"));
    options.headers = {{"User-Agent", "Test Agent/1.0"}, {"Accept-Language", "en-AU,en;q=0.9"}};
    HttpResponse response = get("/page");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "<p>hello</p>");
    EXPECT_EQ(response.content_type, "text/html; charset=utf-8");
    auto received = server.requests("/page");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].headers["user-agent"], "Test Agent/1.0");
    EXPECT_EQ(received[0].headers["accept-language"], "en-AU,en;q=0.9");
}

TEST_F(HttpClientTest, PostJsonCarriesOnlyOrdinaryHeadersAndTheJsonType) {
    server.answer("POST", "/api", test::json_answer("{\"ok\": true}"));
    HttpResponse response =
        default_http_client().post_json(server.url() + "/api", "{\"CompanyId\":2}", options);
    EXPECT_EQ(response.body, "{\"ok\": true}");
    auto received = server.requests("/api");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].body, "{\"CompanyId\":2}");
    EXPECT_EQ(received[0].headers["content-type"], "application/json");
    EXPECT_EQ(received[0].headers.count("accept-language"), 0u);
}

TEST_F(HttpClientTest, DecodesTheDeclaredCharacterSet) {
    std::string bytes =
        test::read_text_file(test::fixture_path("official/saturday_results_windows_1252.html"));
    HttpAnswer answer = test::html_answer(bytes);
    answer.content_type = "text/html; charset=\"Windows-1252\"";
    server.answer("GET", "/cp1252", answer);
    std::string body = get("/cp1252").body;
    EXPECT_NE(body.find("Caf\u00e9 \u201cSaturday\u201d Lotto \u2013 results"), std::string::npos) << body;
    EXPECT_NE(body.find("Prize \u20ac pool"), std::string::npos);
}

TEST_F(HttpClientTest, WithoutACharacterSetReadsUtf8AndReplacesBadBytes) {
    HttpAnswer answer = test::html_answer("ok \xC3\xA9 bad \xFF\xC3 end");
    answer.content_type = "text/html";
    server.answer("GET", "/raw", answer);
    EXPECT_EQ(get("/raw").body, "ok \u00e9 bad \ufffd\ufffd end");
}

TEST_F(HttpClientTest, ErrorStatusesFailWithTheirReason) {
    server.answer("GET", "/down", test::html_answer("oops", 500));
    server.answer("GET", "/gone", test::html_answer("gone", 410));
    EXPECT_EQ(failure_of("/down"), "HTTP error 500: Internal Server Error");
    EXPECT_EQ(failure_of("/gone"), "HTTP error 410: Gone");
    EXPECT_EQ(failure_of("/unscripted"), "HTTP error 404: Not Found");
}

TEST_F(HttpClientTest, FollowsRedirectsButNotForever) {
    server.answer("GET", "/old", test::redirect_answer("/new"));
    server.answer("GET", "/new", test::html_answer("moved here"));
    HttpResponse response = get("/old");
    EXPECT_EQ(response.body, "moved here");
    EXPECT_EQ(response.final_url, server.url() + "/new");

    server.answer("GET", "/loop", test::redirect_answer("/loop"));
    options.max_redirects = 3;
    EXPECT_NE(failure_of("/loop"), "no failure");
    EXPECT_EQ(server.requests("/loop").size(), 4u);
}

TEST_F(HttpClientTest, BodiesPastTheCapFailWhetherDeclaredOrStreamed) {
    std::string big(10u << 20, 'x');
    server.answer("GET", "/declared", test::html_answer(big));
    HttpAnswer streamed = test::html_answer(big);
    streamed.chunked = true;
    server.answer("GET", "/streamed", streamed);
    EXPECT_EQ(failure_of("/declared"), "response body exceeds the limit of 8388608 bytes");
    EXPECT_EQ(failure_of("/streamed"), "response body exceeds the limit of 8388608 bytes");
    options.max_body_bytes = 11u << 20;
    EXPECT_EQ(get("/streamed").body.size(), big.size());
}

TEST_F(HttpClientTest, ASilentServerTimesOutAfterTheReadTimeout) {
    HttpAnswer late = test::html_answer("late");
    late.delay = 5000ms;
    server.answer("GET", "/slow", late);
    options.read_timeout = 200ms;
    auto start = std::chrono::steady_clock::now();
    std::string failure = failure_of("/slow");
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_NE(failure.find("timed out after 200 ms"), std::string::npos) << failure;
    EXPECT_LT(elapsed, 2s);
    EXPECT_GE(elapsed, 190ms);
}

// Each byte resets the read time-out, so only the overall deadline ends such an answer.
TEST_F(HttpClientTest, AServerTricklingBytesIsCutOffAtTheTotalDeadline) {
    HttpAnswer drip = test::html_answer(std::string(200, 'x'));
    drip.trickle = 50ms;
    server.answer("GET", "/drip", drip);
    options.read_timeout = 1000ms;
    options.total_timeout = 600ms;
    auto start = std::chrono::steady_clock::now();
    std::string failure = failure_of("/drip");
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_NE(failure.find("timed out after 600 ms before the whole response from " + server.url() + "/drip"),
              std::string::npos)
        << failure;
    EXPECT_GE(elapsed, 590ms);
    EXPECT_LT(elapsed, 3s);
}

TEST(HttpClient, ARefusedConnectionIsATransportFailure) {
    std::string url;
    {
        test::LocalHttpServer gone;
        url = gone.url() + "/x";
    }
    EXPECT_THROW(default_http_client().get(url, HttpRequestOptions{}), HttpError);
}

struct ContentTypeCase {
    const char* name;
    const char* header;
    const char* charset;
};

class CharsetParameter : public ::testing::TestWithParam<ContentTypeCase> {};

TEST_P(CharsetParameter, IsReadFromTheContentType) {
    EXPECT_EQ(charset_from_content_type(GetParam().header), GetParam().charset);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, CharsetParameter,
    ::testing::Values(ContentTypeCase{"plain", "text/html; charset=ISO-8859-1", "ISO-8859-1"},
                      ContentTypeCase{"quoted_and_spaced", "text/html ;  Charset = \"utf-8\" ", "utf-8"},
                      ContentTypeCase{"after_other_parameters", "text/html; q=1; charset=cp1252", "cp1252"},
                      ContentTypeCase{"absent", "application/json", ""}, ContentTypeCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Repair, ReplacesEachMaximalBadSubpartOnce) {
    EXPECT_EQ(sanitize_utf8("a\xE2\x82z"), "a\ufffdz");              // truncated three-byte sequence
    EXPECT_EQ(sanitize_utf8("\xED\xA0\x80"), "\ufffd\ufffd\ufffd");  // encoded surrogate
    EXPECT_EQ(sanitize_utf8("\xC0\xAF"), "\ufffd\ufffd");            // overlong form
    EXPECT_EQ(sanitize_utf8("\xF0\x9F\x8E\xB1 ok"), "\U0001F3B1 ok");
    EXPECT_EQ(decode_to_utf8("caf\xE9", "no-such-charset"), "caf\ufffd");
    EXPECT_EQ(decode_to_utf8("caf\xE9", "latin1"), "caf\u00e9");
}

}  // namespace
}  // namespace bv
