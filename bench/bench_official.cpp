// One official fetch against a local server whose four answers are delayed by 40, 80,
// 120 and 160 ms: the three pages and the service run in parallel, so a fetch should
// take about the slowest delay (160 ms), far below their sum (400 ms).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "official/data_fetcher.h"

namespace {

using namespace std::chrono_literals;

constexpr auto PLAY_DELAY = 40ms;
constexpr auto HOW_TO_PLAY_DELAY = 80ms;
constexpr auto RESULTS_DELAY = 120ms;
constexpr auto SERVICE_DELAY = 160ms;

const char* SERVICE_ANSWER = R"({"Success": true, "DrawResults": [{"DrawNumber": 1500,
    "DrawDate": "2024-01-04T00:00:00", "PrimaryNumbers": [3, 12, 19, 24, 28, 33, 40], "SecondaryNumbers": [7],
    "Dividends": [{"Division": 1, "BlocNumberOfWinners": 1, "BlocDividend": 20000000.0}]}]})";

std::string page(const std::string& heading) {
    std::string html =
        "<html><head><title>" + heading + " | The Lott</title></head><body><h1>" + heading + "</h1>";
    for (int i = 0; i < 200; ++i)
        html += "<p>Paragraph " + std::to_string(i) + " about the draw.</p>";
    return html + "<p>Draws close at 7:30pm (AEST) each Thursday.</p></body></html>";
}

class DelayedSite {
public:
    DelayedSite() {
        serve_get("/powerball/play", PLAY_DELAY, page("Powerball"));
        serve_get("/powerball/how-to-play", HOW_TO_PLAY_DELAY, page("How to play"));
        serve_get("/powerball/results", RESULTS_DELAY, page("Results"));
        server_.Post("/sales/vmax/web/data/lotto/latestresults",
                     [](const httplib::Request&, httplib::Response& res) {
                         std::this_thread::sleep_for(SERVICE_DELAY);
                         res.set_content(SERVICE_ANSWER, "application/json");
                     });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            throw std::runtime_error("could not bind the local server");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~DelayedSite() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    void serve_get(const std::string& path, std::chrono::milliseconds delay, std::string body) {
        server_.Get(path, [delay, body](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(delay);
            res.set_content(body, "text/html; charset=utf-8");
        });
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

void BM_FetchOfficialGameDataWithDelayedAnswers(benchmark::State& state) {
    DelayedSite site;
    bv::OfficialSources sources;
    sources.site_url = site.url();
    sources.results_api_url = site.url();
    for (auto _ : state) {
        bv::OfficialGameData record =
            bv::fetch_official_game_data("Powerball", sources, bv::default_http_client());
        if (record.status != "ok")
            state.SkipWithError("the fetch did not succeed");
        benchmark::DoNotOptimize(record);
    }
    state.counters["slowest_request_ms"] = static_cast<double>(SERVICE_DELAY.count());
    state.counters["sum_of_requests_ms"] =
        static_cast<double>((PLAY_DELAY + HOW_TO_PLAY_DELAY + RESULTS_DELAY + SERVICE_DELAY).count());
}
BENCHMARK(BM_FetchOfficialGameDataWithDelayedAnswers)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace
