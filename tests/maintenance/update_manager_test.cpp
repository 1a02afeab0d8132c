#include "maintenance/update_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/app_paths.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::write_text_file;

// Replays canned bodies by address and records every request.
class FakeHttp : public HttpClient {
public:
    std::map<std::string, std::string> bodies;
    std::vector<std::pair<std::string, HttpRequestOptions>> requests;

    HttpResponse get(const std::string& url, const HttpRequestOptions& options) override {
        requests.emplace_back(url, options);
        auto found = bodies.find(url);
        if (found == bodies.end())
            throw HttpError("HTTP error 404");
        HttpResponse response;
        response.status = 200;
        response.body = found->second;
        return response;
    }
    HttpResponse post_json(const std::string&, const std::string&, const HttpRequestOptions&) override {
        throw HttpError("not expected");
    }
};

// Every test starts without the two source variables of the user's environment.
class UpdateTest : public ::testing::Test {
protected:
    fs::path feed_file(const std::string& name, const std::string& text) const {
        write_text_file(dir_ / name, text);
        return dir_ / name;
    }
    static std::string error_of(const std::function<void()>& action) {
        try {
            action();
        } catch (const UpdateError& error) {
            return error.what();
        }
        return "(no error)";
    }

    ScopedEnv url_{"BALLVANE_UPDATE_URL", std::nullopt};
    ScopedEnv file_{"BALLVANE_UPDATE_FILE", std::nullopt};
    TempDir dir_;
    FakeHttp http_;
};

const std::string ONE_RELEASE = R"({"releases": [{"version": "1.0.0"}]})";

// --- versions ------------------------------------------------------------------------

struct CompareCase {
    const char* label;
    const char* left;
    const char* right;
    int expected;
};

class CompareVersions : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareVersions, OrdersBothWays) {
    const auto& row = GetParam();
    EXPECT_EQ(compare_versions(row.left, row.right), row.expected);
    EXPECT_EQ(compare_versions(row.right, row.left), -row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareVersions,
    ::testing::Values(CompareCase{"missing_part_counts_as_zero", "1.2", "1.2.0", 0},
                      CompareCase{"numbers_compare_by_value", "1.10", "1.9", 1},
                      CompareCase{"release_beats_its_beta", "1.2.0", "1.2.0b1", 1},
                      CompareCase{"letters_compare_in_order", "1.2.0rc1", "1.2.0b2", 1},
                      CompareCase{"numbered_release_beats_dev", "0.0.1", "dev", 1},
                      CompareCase{"leading_letter_v_loses_to_a_number", "1.0", "v2.0", 1},
                      CompareCase{"letter_case_is_ignored", "1.0-ALPHA", "1.0-alpha", 0},
                      CompareCase{"separators_only_separate", "1_2-3", "1.2.3", 0},
                      CompareCase{"leading_zeros_do_not_count", "1.02", "1.2", 0},
                      CompareCase{"numbers_longer_than_any_machine_word", "1.100000000000000000000",
                                  "1.99999999999999999999", 1},
                      CompareCase{"empty_versions_are_equal", "", "", 0},
                      CompareCase{"empty_version_loses_to_zero", "0", "", 1},
                      CompareCase{"non_ascii_letters_only_separate",
                                  "1.\xc3\xa9"
                                  "2",
                                  "1.2", 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(VersionParts, SplitsIntoNumberAndLowerCaseLetterRuns) {
    using P = VersionPart;
    EXPECT_EQ(detail::version_parts("V10_Beta.007"),
              (std::vector<P>{{false, "v"}, {true, "10"}, {false, "beta"}, {true, "7"}}));
    EXPECT_EQ(detail::version_parts("1.2.0rc1"),
              (std::vector<P>{{true, "1"}, {true, "2"}, {true, "0"}, {false, "rc"}, {true, "1"}}));
    EXPECT_EQ(detail::version_parts("..."), (std::vector<P>{{false, ""}}));
}

// --- sources ------------------------------------------------------------------------

TEST_F(UpdateTest, SourcesComeFromTheVariablesThenTheExtrasWithoutRepeats) {
    ScopedEnv url("BALLVANE_UPDATE_URL", "  HTTPS://Feeds.Example/feed.json ");
    ScopedEnv file("BALLVANE_UPDATE_FILE", " /srv/a//./feed.json\t");

    auto sources =
        configured_sources({"https://feeds.example/FEED.json", "/srv/a/feed.json", "   ",
                            "/srv/b/../a/feed.json", "/srv/A/feed.json", "./feed.json", "feed.json"});

    EXPECT_EQ(sources,
              (std::vector<std::string>{"HTTPS://Feeds.Example/feed.json", "/srv/a//./feed.json",
                                        "/srv/b/../a/feed.json", "/srv/A/feed.json", "./feed.json"}));
}

TEST_F(UpdateTest, BlankVariablesCountAsUnset) {
    ScopedEnv url("BALLVANE_UPDATE_URL", "   ");
    ScopedEnv file("BALLVANE_UPDATE_FILE", "");
    EXPECT_EQ(configured_sources({"/x/feed.json"}), std::vector<std::string>{"/x/feed.json"});
    EXPECT_EQ(error_of([&] { check_for_updates("1.0", {}, "linux", "stable", http_); }),
              "No update feed source is configured.");
}

TEST(WebSource, IsDecidedByTheSchemeAlone) {
    EXPECT_TRUE(is_web_source(" HTTP://host/feed"));
    EXPECT_TRUE(is_web_source("https://host/feed"));
    EXPECT_FALSE(is_web_source("ftp://host/feed"));
    EXPECT_FALSE(is_web_source("http:/host/feed"));
    EXPECT_FALSE(is_web_source("/srv/https://x"));
}

// --- loading one feed -----------------------------------------------------------------

struct FeedErrorCase {
    const char* label;
    std::string content;
    std::string expected_prefix;
};

class LoadFeedError : public UpdateTest, public ::testing::WithParamInterface<FeedErrorCase> {};

TEST_P(LoadFeedError, NamesWhatIsWrongWithTheFeed) {
    auto path = feed_file("feed.json", GetParam().content);
    std::string message = error_of([&] { load_release_feed(path.string(), http_); });
    EXPECT_EQ(message.substr(0, GetParam().expected_prefix.size()), GetParam().expected_prefix) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, LoadFeedError,
    ::testing::Values(
        FeedErrorCase{"root_is_an_array", "[{\"releases\": []}]", "Release feed root must be a JSON object."},
        FeedErrorCase{"root_is_a_text", "\"releases\"", "Release feed root must be a JSON object."},
        FeedErrorCase{"releases_missing", "{\"product\": \"Ballvane\"}",
                      "Release feed must include at least one release entry."},
        FeedErrorCase{"releases_empty", "{\"releases\": []}",
                      "Release feed must include at least one release entry."},
        FeedErrorCase{"releases_an_object", "{\"releases\": {\"version\": \"1.0\"}}",
                      "Release feed must include at least one release entry."},
        FeedErrorCase{"releases_a_text", "{\"releases\": \"1.0\"}",
                      "Release feed must include at least one release entry."},
        FeedErrorCase{"not_json", "{\"releases\": [", "Release feed is not valid JSON: "},
        FeedErrorCase{"empty_file", "", "Release feed is not valid JSON: "},
        FeedErrorCase{"invalid_utf8", "{\"releases\": [\"\xff\"]}", "Release feed is not valid JSON: "},
        FeedErrorCase{"number_beyond_a_double",
                      "{\"releases\": [{\"version\": \"2.0\", \"notes\": [1e400]}]}",
                      "Release feed is not valid JSON: number overflow parsing '1e400'"},
        FeedErrorCase{"nesting_beyond_the_limit",
                      "{\"releases\": [{\"version\": \"2.0\", \"notes\": " + std::string(150000, '[') +
                          std::string(150000, ']') + "}]}",
                      "Release feed is not valid JSON: nesting deeper than 256 levels"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UpdateTest, AJsonErrorReadsWithoutTheLibraryTag) {
    auto path = feed_file("feed.json", "{oops");
    std::string message = error_of([&] { load_release_feed(path.string(), http_); });
    EXPECT_EQ(message.find("[json.exception"), std::string::npos) << message;
}

TEST_F(UpdateTest, AMissingOrUnreadableFeedFileIsNamed) {
    auto missing = (dir_ / "none.json").string();
    EXPECT_EQ(error_of([&] { load_release_feed(missing, http_); }), "Release feed not found: " + missing);
    fs::create_directory(dir_ / "folder.json");
    auto folder = (dir_ / "folder.json").string();
    EXPECT_EQ(error_of([&] {
                  load_release_feed(folder, http_);
              }).rfind("Could not read release feed " + folder + ": ", 0),
              0u);
}

TEST_F(UpdateTest, AWebFeedIsFetchedWithTheCheckersAgentAndFiveSecondTimeOut) {
    http_.bodies["https://feeds.example/feed.json"] = ONE_RELEASE;

    Json feed = load_release_feed(" https://feeds.example/feed.json ", http_);

    EXPECT_EQ(feed["releases"][0]["version"], "1.0.0");
    ASSERT_EQ(http_.requests.size(), 1u);
    const auto& [url, options] = http_.requests[0];
    EXPECT_EQ(url, "https://feeds.example/feed.json");
    EXPECT_EQ(
        options.headers,
        (std::vector<std::pair<std::string, std::string>>{{"User-Agent", "BallvaneUpdateChecker/1.0"}}));
    EXPECT_EQ(options.connect_timeout, std::chrono::seconds(5));
    EXPECT_EQ(options.read_timeout, std::chrono::seconds(5));
}

TEST_F(UpdateTest, AFailedFetchNamesTheSource) {
    EXPECT_EQ(error_of([&] { load_release_feed("https://feeds.example/gone.json", http_); }),
              "Could not fetch release feed from https://feeds.example/gone.json: HTTP error 404");
}

TEST_F(UpdateTest, ALocalServerAnswersThroughTheRealClient) {
    test::LocalHttpServer server;
    test::HttpAnswer feed;
    feed.body = R"({"releases": [{"version": "9.1"}]})";
    feed.content_type = "application/json";
    server.answer("GET", "/feed.json", feed);
    std::string url = server.url() + "/feed.json";

    auto result = check_for_updates("1.0", {url}, "linux", "stable", default_http_client());

    EXPECT_EQ(result.latest_version, "9.1");
    EXPECT_EQ(result.source, url);
    auto requests = server.requests("/feed.json");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers["user-agent"], "BallvaneUpdateChecker/1.0");
}

TEST_F(UpdateTest, AnErrorStatusOfTheServerFailsThatSource) {
    test::LocalHttpServer server;
    test::HttpAnswer down;
    down.status = 503;
    down.body = "down";
    server.answer("GET", "/feed.json", down);
    std::string url = server.url() + "/feed.json";
    std::string message = error_of([&] { load_release_feed(url, default_http_client()); });
    EXPECT_EQ(message.rfind("Could not fetch release feed from " + url + ": ", 0), 0u) << message;
}

// --- choosing the release ----------------------------------------------------------------

struct SelectCase {
    const char* label;
    std::string feed;
    std::optional<std::string> platform;
    // A version, or the error message.
    std::string expected;
};

class SelectRelease : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectRelease, ChoosesTheReleaseForChannelAndPlatform) {
    const auto& row = GetParam();
    std::string chosen;
    try {
        chosen = select_release(Json::parse(row.feed), row.platform).release["version"].dump();
    } catch (const UpdateError& error) {
        chosen = error.what();
    }
    EXPECT_EQ(chosen, row.expected);
}

const std::string NO_MATCH = "No matching releases were found in the feed for this platform.";

INSTANTIATE_TEST_SUITE_P(
    Feeds, SelectRelease,
    ::testing::Values(
        SelectCase{"greatest_version_without_a_preference",
                   R"({"releases": [{"version": "1.2.0"}, {"version": "1.10.0"}]})", "linux", "\"1.10.0\""},
        SelectCase{
            "preferred_version_wins_over_a_greater_one",
            R"({"latest_version": " 1.2.0 ", "releases": [{"version": "1.10.0"}, {"version": " 1.2.0"}]})",
            "linux", "\" 1.2.0\""},
        SelectCase{"preference_without_a_matching_release_falls_back",
                   R"({"latest_version": "3.0", "releases": [{"version": "1.2"}, {"version": "1.3"}]})",
                   "linux", "\"1.3\""},
        SelectCase{"equal_versions_pick_the_last_listed",
                   R"({"releases": [{"version": "1.2", "n": 1}, {"version": "1.2.0", "n": 2}]})", "linux",
                   "\"1.2.0\""},
        SelectCase{"other_channels_are_passed_over",
                   R"({"releases": [{"version": "2.0", "channel": "Beta"}, {"version": "1.0"}]})", "linux",
                   "\"1.0\""},
        SelectCase{"stable_in_any_case_and_blanks_is_considered",
                   R"({"releases": [{"version": "1.0"}, {"version": "2.0", "channel": " STABLE "}]})",
                   "linux", "\"2.0\""},
        SelectCase{"null_channel_means_stable", R"({"releases": [{"version": "2.0", "channel": null}]})",
                   "linux", "\"2.0\""},
        SelectCase{"release_for_another_platform_is_passed_over",
                   R"({"releases": [{"version": "2.0", "platforms": {"windows": {}}}, {"version": "1.0"}]})",
                   "linux", "\"1.0\""},
        SelectCase{"all_platforms_entry_fits",
                   R"({"releases": [{"version": "2.0", "platforms": {"all": {}}}]})", "linux", "\"2.0\""},
        SelectCase{"empty_platforms_fit_everywhere", R"({"releases": [{"version": "2.0", "platforms": {}}]})",
                   "macos", "\"2.0\""},
        SelectCase{"no_platform_key_fits_everything",
                   R"({"releases": [{"version": "2.0", "platforms": {"windows": {}}}]})", std::nullopt,
                   "\"2.0\""},
        SelectCase{"platforms_that_are_not_an_object_fit_nothing",
                   R"({"releases": [{"version": "2.0", "platforms": ["linux"]}]})", "linux", NO_MATCH},
        SelectCase{"payload_that_is_not_an_object_fails",
                   R"({"releases": [{"version": "2.0", "platforms": {"linux": "x.tar.gz"}}]})", "linux",
                   "Release platform payload for linux must be an object."},
        SelectCase{"null_payload_falls_back_to_all",
                   R"({"releases": [{"version": "2.0", "platforms": {"linux": null, "all": {}}}]})", "linux",
                   "\"2.0\""},
        SelectCase{"entries_that_are_not_objects_are_skipped",
                   R"({"releases": ["3.0", 4, null, {"version": "1.0"}]})", "linux", "\"1.0\""},
        SelectCase{"a_number_version_counts_in_its_text_form",
                   R"({"releases": [{"version": 2}, {"version": "1.5"}]})", "linux", "2"},
        SelectCase{"blank_and_missing_versions_are_skipped",
                   R"({"releases": [{"version": "  "}, {"channel": "stable"}, {"version": null}]})", "linux",
                   NO_MATCH},
        SelectCase{"nothing_on_the_channel", R"({"releases": [{"version": "2.0", "channel": "beta"}]})",
                   "linux", NO_MATCH}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SelectReleasePayload, CarriesThePlatformsPayload) {
    Json feed = Json::parse(
        R"({"releases": [{"version": "2.0", "platforms": {"linux": {"portable_name": "b.tar.gz"}, "all": {"x": 1}}}]})");
    EXPECT_EQ(select_release(feed, "linux").payload, Json::parse(R"({"portable_name": "b.tar.gz"})"));
    EXPECT_EQ(select_release(feed, "windows").payload, Json::parse(R"({"x": 1})"));
    EXPECT_EQ(select_release(feed, std::nullopt).payload, Json::object());
}

// --- the whole check ---------------------------------------------------------------------

TEST_F(UpdateTest, TheResultCarriesTheChosenReleaseAndItsPayload) {
    auto path = feed_file("feed.json", R"({
      "releases": [{"version": " 1.3.0 ", "released_at": " 2024-05-01 ", "notes": ["Faster checks", "  ", 7],
                    "platforms": {"linux": {"installer_name": "b.deb", "portable_name": "b.tar.gz",
                                            "download_url": "https://dl.example/b", "details_url": "https://x"}}}]})");

    auto result = check_for_updates("1.2", {path.string()}, "linux", "stable", http_);

    EXPECT_EQ(result.product, "Ballvane");
    EXPECT_EQ(result.channel, "stable");
    EXPECT_EQ(result.source, path.string());
    EXPECT_EQ(result.current_version, "1.2");
    EXPECT_EQ(result.latest_version, "1.3.0");
    EXPECT_TRUE(result.update_available);
    EXPECT_EQ(result.release_date, "2024-05-01");
    EXPECT_EQ(result.notes, (std::vector<std::string>{"Faster checks", "7"}));
    EXPECT_EQ(result.installer_name, "b.deb");
    EXPECT_EQ(result.portable_name, "b.tar.gz");
    EXPECT_EQ(result.download_url, "https://dl.example/b");
    EXPECT_EQ(result.details_url, "https://x");
    EXPECT_EQ(to_json(result).begin().key(), "product");
}

struct AvailableCase {
    const char* label;
    const char* installed;
    const char* release;
    bool available;
};

class UpdateAvailable : public UpdateTest, public ::testing::WithParamInterface<AvailableCase> {};

TEST_P(UpdateAvailable, ComparesTheReleaseWithTheInstalledVersion) {
    auto path =
        feed_file("feed.json", std::string(R"({"releases": [{"version": ")") + GetParam().release + "\"}]}");
    EXPECT_EQ(
        check_for_updates(GetParam().installed, {path.string()}, "linux", "stable", http_).update_available,
        GetParam().available);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, UpdateAvailable,
    ::testing::Values(AvailableCase{"dev_is_outranked", "dev", "1.0.0", true},
                      AvailableCase{"same_release_written_shorter", "1.2", "1.2.0", false},
                      AvailableCase{"newer_installed_than_feed", "2.0", "1.9", false},
                      AvailableCase{"beta_installed_release_out", "1.2.0b1", "1.2.0", true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UpdateTest, ASingleTextNoteIsOneNoteAndTheProductComesFromTheFeed) {
    auto path = feed_file("feed.json",
                          R"({"product": "Ballvane Lab", "releases": [{"version": "1.0", "notes": "Hi"}]})");
    auto result = check_for_updates("1.0", {path.string()}, "linux", "stable", http_);
    EXPECT_EQ(result.notes, std::vector<std::string>{"Hi"});
    EXPECT_EQ(result.product, "Ballvane Lab");
}

TEST_F(UpdateTest, AnUnreachableAddressGivesWayToTheNextSource) {
    ScopedEnv url("BALLVANE_UPDATE_URL", "https://feeds.example/gone.json");
    auto path = feed_file("feed.json", ONE_RELEASE);

    auto result = check_for_updates("1.0", {path.string()}, "linux", "stable", http_);

    EXPECT_EQ(result.source, path.string());
    EXPECT_EQ(http_.requests.size(), 1u);
}

// A hostile first source once ended the check (and the window) with the library's
// exception; it must only fail that source.
TEST_F(UpdateTest, AHostileFeedGivesWayToTheNextSource) {
    http_.bodies["https://feeds.example/feed.json"] =
        R"({"releases": [{"version": "9.9", "notes": [1e400]}]})";
    ScopedEnv url("BALLVANE_UPDATE_URL", "https://feeds.example/feed.json");
    auto path = feed_file("feed.json", R"({"releases": [{"version": 123456789012345678901234567890}]})");

    auto result = check_for_updates("1.0", {path.string()}, "linux", "stable", http_);

    EXPECT_EQ(result.source, path.string());
    EXPECT_EQ(result.latest_version, "123456789012345678901234567890") << "a version keeps all its digits";
}

TEST_F(UpdateTest, TheVariableFileIsTriedBeforeTheExtras) {
    auto first = feed_file("first.json", R"({"releases": [{"version": "5.0"}]})");
    ScopedEnv file("BALLVANE_UPDATE_FILE", first.string());
    auto second = feed_file("second.json", ONE_RELEASE);
    EXPECT_EQ(check_for_updates("1.0", {second.string()}, "linux", "stable", http_).latest_version, "5.0");
}

TEST_F(UpdateTest, WhenEverySourceFailsTheMessagesAreJoined) {
    auto array_root = feed_file("a.json", "[]");
    auto empty = feed_file("b.json", R"({"releases": []})");
    auto beta_only = feed_file("c.json", R"({"releases": [{"version": "2.0", "channel": "beta"}]})");
    ScopedEnv file("BALLVANE_UPDATE_FILE", array_root.string());

    std::string message;
    try {
        check_for_updates("1.0", {empty.string(), beta_only.string()}, "linux", "stable", http_);
    } catch (const UpdateError& error) {
        message = update_error_text(error);
    }

    EXPECT_EQ(message,
              "Could not check for updates:\nCould not load an update feed. Release feed root must be a JSON "
              "object. "
              "| Release feed must include at least one release entry. | " +
                  NO_MATCH);
}

// An installed layout: the shipped resources lie in share/ballvane and the workspace is
// the per-user folder.
class ShippedFeedTest : public UpdateTest {
protected:
    ScopedEnv data_dir_{"BALLVANE_DATA_DIR", (dir_ / "user").string()};

    ShippedFeedTest() {
        fs::create_directories(dir_ / "bin");
        write_text_file(dir_ / "share/ballvane/VERSION", "1.0\n");
        write_text_file(dir_ / "share/ballvane/release_feed.json", ONE_RELEASE);
        set_executable_dir_for_tests(dir_ / "bin");
    }
    ~ShippedFeedTest() override { set_executable_dir_for_tests({}); }
};

TEST_F(ShippedFeedTest, TheShippedFeedAnswersWhenTheWorkspaceHasNone) {
    auto result =
        check_for_updates("1.0", default_feed_sources(current_workspace()), "linux", "stable", http_);
    EXPECT_EQ(result.source, (dir_ / "share/ballvane/release_feed.json").string());
}

TEST_F(ShippedFeedTest, AWorkspaceFeedComesBeforeTheShippedOne) {
    write_text_file(dir_ / "user/release_feed.json", R"({"releases": [{"version": "3.0"}]})");
    auto result =
        check_for_updates("1.0", default_feed_sources(current_workspace()), "linux", "stable", http_);
    EXPECT_EQ(result.source, (dir_ / "user/release_feed.json").string());
    EXPECT_EQ(result.latest_version, "3.0");
}

// --- what the user is shown ---------------------------------------------------------

TEST(UpdateTexts, AnAvailableUpdateNamesArtifactNotesAndSource) {
    UpdateCheckResult result;
    result.source = "/srv/feed.json";
    result.latest_version = "1.3.0";
    result.update_available = true;
    result.notes = {"Faster checks", "New charts"};
    result.portable_name = "b.tar.gz";
    result.download_url = "https://dl.example/b";

    EXPECT_EQ(update_summary_text(result), "Update available: v1.3.0");
    EXPECT_EQ(update_message_text(result, "1.2"),
              "A newer Ballvane release is available: v1.3.0\n"
              "Current version: v1.2\n"
              "Release artifact: b.tar.gz\n"
              "\n"
              "Release notes:\n"
              "- Faster checks\n"
              "- New charts\n"
              "\n"
              "Feed source: /srv/feed.json");
    result.portable_name.clear();
    result.notes.clear();
    EXPECT_EQ(update_message_text(result, "1.2"),
              "A newer Ballvane release is available: v1.3.0\nCurrent version: v1.2\n"
              "Release artifact: https://dl.example/b\n\nFeed source: /srv/feed.json");
}

TEST(UpdateTexts, UpToDateListsTheCurrentNotesAfterTheSource) {
    UpdateCheckResult result;
    result.source = "/srv/feed.json";
    result.latest_version = "1.2.0";
    result.notes = {"Stable"};
    EXPECT_EQ(update_summary_text(result), "Up to date on v1.2.0");
    EXPECT_EQ(update_message_text(result, "1.2"),
              "Ballvane is already on the latest release: v1.2.0\nFeed source: /srv/feed.json\n\n"
              "Current release notes:\n- Stable");
    result.notes.clear();
    result.source.clear();
    EXPECT_EQ(update_message_text(result, "1.2"),
              "Ballvane is already on the latest release: v1.2.0\nFeed source: Unknown source");
}

}  // namespace
}  // namespace bv
