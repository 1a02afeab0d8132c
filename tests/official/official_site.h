#pragma once

#include <chrono>
#include <string>

#include "common/json_document.h"
#include "official/sources.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"

namespace bv::test {

inline const std::string API_PATH = "/sales/vmax/web/data/lotto/latestresults";

inline std::string official_fixture(const std::string& name) {
    return read_text_file(fixture_path("official/" + name));
}

// The operator's site and latest-results service on one local server, with the
// time-out shortened so that a silent answer fails quickly.
struct OfficialSite {
    LocalHttpServer server;
    OfficialSources sources;

    OfficialSite() {
        sources.site_url = server.url();
        sources.results_api_url = server.url();
        sources.timeout = std::chrono::milliseconds(400);
    }

    void serve_powerball_pages() {
        server.answer("GET", "/powerball/play", html_answer(official_fixture("powerball_play.html")));
        server.answer("GET", "/powerball/how-to-play",
                      html_answer(official_fixture("powerball_how_to_play.html")));
        server.answer("GET", "/powerball/results", html_answer(official_fixture("powerball_results.html")));
    }

    std::string url(const std::string& path) const { return server.url() + path; }

    // Company ids of the latest-results requests, in the order they arrived.
    std::vector<int> companies_asked() const {
        std::vector<int> ids;
        for (const auto& request : server.requests(API_PATH))
            ids.push_back(Json::parse(request.body).at("CompanyId").get<int>());
        return ids;
    }
};

}  // namespace bv::test
