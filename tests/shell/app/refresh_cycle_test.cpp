// The live-data refresh cycle with a fetch the test releases by hand: cache, request
// ids, stale answers, the prefetch, failures and a window that closes mid-fetch.
#include <chrono>
#include <memory>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "fake_timers.h"
#include "shell/app/app.h"
#include "shell/support/panel_layout.h"
#include "shell_test_support.h"
#include "support/fake_clock.h"
#include "support/official_records.h"
#include "vault/vault_manager.h"

using bv::shell::App;
using bv::test::choose_option;
using bv::test::named;
using bv::test::sample_official_record;

namespace {

// Answers go through a worker, a workbook append and its fsyncs: on a busy machine
// under the sanitizers that takes far longer than the usual five seconds.
constexpr int SLOW_WAIT_MS = 20000;

std::string cached_headline(const App& app, const std::string& game) {
    const auto found = app.live_data().live_game_cache.find(game);
    return found == app.live_data().live_game_cache.end() ? std::string() : found->second.headline;
}

// What the fetch assembles when no page and no service answers (no network at all).
bv::OfficialGameData offline_record(const std::string& game) {
    return bv::test::offline_official_record(
        game,
        "play page failed: Could not resolve host: www.thelott.com; how-to-play page failed: Could not "
        "resolve host: www.thelott.com; latest results failed: Could not resolve host: api.thelott.com");
}

bool shown(App& app, const char* name) {
    return named(app, name)->isVisibleTo(&app);
}

}  // namespace

class RefreshCycleTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void selecting_a_cached_game_shows_it_without_a_request();
    void refresh_empties_the_panel_and_keeps_the_old_entry_until_the_answer();
    void switching_games_mid_fetch_caches_but_does_not_show_the_old_game();
    void of_two_refreshes_only_the_second_is_shown();
    void prefetch_skips_the_startup_game_and_cached_games_and_runs_once();
    void failed_fetch_is_cached_shown_as_error_and_counts_as_arrived();
    void a_run_refreshes_only_games_without_a_cache_entry();
    void every_stored_record_is_tracked_and_redraws_the_card_of_its_game();
    void an_answer_after_the_window_closed_is_dropped();
    void an_offline_fetch_shows_the_failed_state_and_a_retry();
    void a_failed_prefetch_shows_as_failed_when_its_game_is_chosen();
    void a_failed_refresh_keeps_the_last_good_record_marked_with_its_time();
    void a_record_without_the_latest_result_says_the_vault_was_not_checked();

private:
    void start_app();
    std::unique_ptr<bv::test::ShellWorkspace> workspace_;
    std::shared_ptr<bv::test::FakeDialogs> dialogs_;
    std::unique_ptr<bv::test::GatedFetch> fetch_;
    std::unique_ptr<App> app_;
};

void RefreshCycleTest::init() {
    QTest::failOnWarning(QRegularExpression(".*"));
    workspace_ = std::make_unique<bv::test::ShellWorkspace>();
    dialogs_ = std::make_shared<bv::test::FakeDialogs>();
    fetch_ = std::make_unique<bv::test::GatedFetch>();
    app_ = bv::test::make_test_app(dialogs_, fetch_->function());
}

void RefreshCycleTest::cleanup() {
    app_.reset();
    // Workers still waiting end now; their answers find no window.
    fetch_->release_all_with_failure("test over");
    QVERIFY(bv::test::workers_have_ended());
    workspace_.reset();
}

void RefreshCycleTest::selecting_a_cached_game_shows_it_without_a_request() {
    App& app = *app_;
    app.live_data().live_game_cache["Oz Lotto"] =
        sample_official_record("Oz Lotto", "Oz Lotto $30 Million", {1, 2, 3, 4, 5, 6, 7});
    choose_option(named<QComboBox>(app, "gameMenu"), "Oz Lotto");
    QCOMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(), QString("Oz Lotto $30 Million"));
    QCOMPARE(app.live_data().snapshot.current_snapshot_game, std::string("Oz Lotto"));
    QVERIFY(app.live_data().current_official_snapshot.find("Headline: Oz Lotto $30 Million") == 0);
    // A fetch is numbered on the GUI thread before its worker starts.
    QCOMPARE(app.official_request_id(), 0);
    QVERIFY(fetch_->games().empty());
}

void RefreshCycleTest::refresh_empties_the_panel_and_keeps_the_old_entry_until_the_answer() {
    App& app = *app_;
    const auto old_record = sample_official_record("Saturday Lotto", "Old headline");
    app.live_data().live_game_cache["Saturday Lotto"] = old_record;
    app.apply_official_data(old_record);
    QTest::mouseClick(named<QPushButton>(app, "refreshButton"), Qt::LeftButton);
    QCOMPARE(app.live_data().current_official_snapshot,
             std::string("Refreshing official public pages from The Lott..."));
    QCOMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(),
             QString("Saturday Lotto official headline loading..."));
    QCOMPARE(named<QLabel>(app, "heroLiveBadge")->text(), QString("REFRESHING LIVE DATA"));
    QVERIFY(!named<QPushButton>(app, "openPlayButton")->isEnabled());
    QVERIFY(fetch_->wait_for_requests(1));
    QCOMPARE(cached_headline(app, "Saturday Lotto"), std::string("Old headline"));
    fetch_->release(0, sample_official_record("Saturday Lotto", "New headline"));
    QTRY_COMPARE_WITH_TIMEOUT(named<QLabel>(app, "heroHeadlineLabel")->text(), QString("New headline"),
                              SLOW_WAIT_MS);
    QCOMPARE(cached_headline(app, "Saturday Lotto"), std::string("New headline"));
}

void RefreshCycleTest::switching_games_mid_fetch_caches_but_does_not_show_the_old_game() {
    App& app = *app_;
    QSignalSpy stored(&app, &App::official_data_stored);
    choose_option(named<QComboBox>(app, "gameMenu"), "Oz Lotto");
    QVERIFY(fetch_->wait_for_requests(1));
    choose_option(named<QComboBox>(app, "gameMenu"), "Powerball");
    QVERIFY(fetch_->wait_for_requests(2));
    QCOMPARE(fetch_->games(), (std::vector<std::string>{"Oz Lotto", "Powerball"}));
    fetch_->release(0, sample_official_record("Oz Lotto", "Oz answer"));
    QTRY_COMPARE_WITH_TIMEOUT(stored.count(), 1, SLOW_WAIT_MS);
    QCOMPARE(cached_headline(app, "Oz Lotto"), std::string("Oz answer"));
    QCOMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(),
             QString("Powerball official headline loading..."));
    fetch_->release(1, sample_official_record("Powerball", "Powerball answer"));
    QTRY_COMPARE_WITH_TIMEOUT(named<QLabel>(app, "heroHeadlineLabel")->text(), QString("Powerball answer"),
                              SLOW_WAIT_MS);
}

void RefreshCycleTest::of_two_refreshes_only_the_second_is_shown() {
    App& app = *app_;
    QSignalSpy stored(&app, &App::official_data_stored);
    // Each press waits for its request, so request 0 is the first press's.
    QTest::mouseClick(named<QPushButton>(app, "refreshButton"), Qt::LeftButton);
    QVERIFY(fetch_->wait_for_requests(1));
    QTest::mouseClick(named<QPushButton>(app, "refreshButton"), Qt::LeftButton);
    QVERIFY(fetch_->wait_for_requests(2));
    QCOMPARE(app.official_request_id(), 2);
    fetch_->release(1, sample_official_record("Saturday Lotto", "Second answer"));
    QTRY_COMPARE_WITH_TIMEOUT(named<QLabel>(app, "heroHeadlineLabel")->text(), QString("Second answer"),
                              SLOW_WAIT_MS);
    fetch_->release(0, sample_official_record("Saturday Lotto", "First answer"));
    QTRY_COMPARE_WITH_TIMEOUT(stored.count(), 2, SLOW_WAIT_MS);
    QCOMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(), QString("Second answer"));
    QCOMPARE(cached_headline(app, "Saturday Lotto"), std::string("First answer"));
}

void RefreshCycleTest::prefetch_skips_the_startup_game_and_cached_games_and_runs_once() {
    App& app = *app_;
    // The opening run waits on the fake clock: were its timer to fire once Powerball is
    // chosen, the run would ask for Powerball itself and change which request is which.
    bv::test::FakeTimers timers;
    choose_option(named<QComboBox>(app, "gameMenu"), "Oz Lotto");
    QVERIFY(fetch_->wait_for_requests(1));
    fetch_->release(0, sample_official_record("Oz Lotto"));
    QTRY_VERIFY_WITH_TIMEOUT(app.live_data().live_game_cache.count("Oz Lotto"), SLOW_WAIT_MS);
    choose_option(named<QComboBox>(app, "gameMenu"), "Saturday Lotto");
    app.start_authenticated_experience();
    QVERIFY(fetch_->wait_for_requests(3));
    QVERIFY(!app.startup_state().prefetch_started);
    fetch_->release(1, sample_official_record("Saturday Lotto"));
    fetch_->release(2, sample_official_record("Saturday Lotto", "Startup answer"));
    QTRY_VERIFY_WITH_TIMEOUT(app.startup_state().prefetch_started, SLOW_WAIT_MS);
    QVERIFY(fetch_->wait_for_requests(4));
    fetch_->release(3, sample_official_record("Weekday Windfall"));
    QVERIFY(fetch_->wait_for_requests(5));
    // Selecting the game the prefetch is fetching starts a foreground request; the
    // prefetched answer is cached but leaves the panel alone.
    choose_option(named<QComboBox>(app, "gameMenu"), "Powerball");
    QVERIFY(fetch_->wait_for_requests(6));
    fetch_->release(4, sample_official_record("Powerball", "Prefetched Powerball"));
    QTRY_COMPARE_WITH_TIMEOUT(cached_headline(app, "Powerball"), std::string("Prefetched Powerball"),
                              SLOW_WAIT_MS);
    QCOMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(),
             QString("Powerball official headline loading..."));
    QVERIFY(fetch_->wait_for_requests(7));
    fetch_->release(6, sample_official_record("Set for Life"));
    fetch_->release(5, sample_official_record("Powerball", "Foreground Powerball"));
    QTRY_COMPARE_WITH_TIMEOUT(named<QLabel>(app, "heroHeadlineLabel")->text(),
                              QString("Foreground Powerball"), SLOW_WAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(app.live_data().live_game_cache.count("Set for Life"), SLOW_WAIT_MS);

    // Started once: a second call sets no worker going.
    QVERIFY(app.startup_state().prefetch_started);
    app.start_background_official_prefetch();
    QCOMPARE(fetch_->games(),
             (std::vector<std::string>{"Oz Lotto", "Saturday Lotto", "Saturday Lotto", "Weekday Windfall",
                                       "Powerball", "Powerball", "Set for Life"}));
}

void RefreshCycleTest::failed_fetch_is_cached_shown_as_error_and_counts_as_arrived() {
    App& app = *app_;
    app.start_authenticated_experience();
    QVERIFY(fetch_->wait_for_requests(1));
    fetch_->release_all_with_failure("network is down");
    QTRY_VERIFY_WITH_TIMEOUT(app.startup_state().official_ready, SLOW_WAIT_MS);
    QCOMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(),
             QString("Saturday Lotto official data unavailable"));
    QCOMPARE(app.live_data().current_official_snapshot,
             std::string(
                 "Headline: Saturday Lotto official data unavailable\n"
                 "Public offer: not exposed in static page markup\nStatus: error\nNotes: network is down"));
    QTRY_VERIFY_WITH_TIMEOUT(app.startup_state().finished || app.startup_state().auto_run_complete,
                             SLOW_WAIT_MS);
    const auto requests = fetch_->games().size();
    choose_option(named<QComboBox>(app, "gameMenu"), "Oz Lotto");
    choose_option(named<QComboBox>(app, "gameMenu"), "Saturday Lotto");
    QCOMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(),
             QString("Saturday Lotto official data unavailable"));
    const int requested = app.official_request_id();
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    QCOMPARE(app.official_request_id(), requested);
    // Oz Lotto was fetched once on selection; Saturday Lotto never again.
    std::size_t saturday = 0;
    for (const auto& game : fetch_->games())
        saturday += game == "Saturday Lotto";
    QCOMPARE(saturday, std::size_t{1});
    QVERIFY(fetch_->games().size() >= requests);
}

void RefreshCycleTest::a_run_refreshes_only_games_without_a_cache_entry() {
    App& app = *app_;
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    QVERIFY(fetch_->wait_for_requests(1));
    QCOMPARE(fetch_->games(), std::vector<std::string>{"Saturday Lotto"});
    fetch_->release(0, sample_official_record("Saturday Lotto"));
    QTRY_VERIFY_WITH_TIMEOUT(app.live_data().live_game_cache.count("Saturday Lotto"), SLOW_WAIT_MS);
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    QCOMPARE(app.official_request_id(), 1);
    QCOMPARE(fetch_->games().size(), std::size_t{1});
}

void RefreshCycleTest::every_stored_record_is_tracked_and_redraws_the_card_of_its_game() {
    App& app = *app_;
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    bv::add_saved_lines("Saturday Lotto", app.run_session().last_results, app.vault().vault_file,
                        "Saved set");
    bv::add_saved_lines("Oz Lotto",
                        {bv::RunResult{"Game 1", "Game", {1, 2, 3, 4, 5, 6, 7}, "Supp", {8, 9, 10}, 70}},
                        app.vault().vault_file, "Oz set");
    app.refresh_vault_ui();
    QVERIFY(named<QLabel>(app, "vaultSummaryLabel")->text().startsWith("Saved lines: 4\n"));
    QVERIFY(fetch_->wait_for_requests(1));

    auto record = sample_official_record("Saturday Lotto");
    record.latest_result =
        bv::test::latest_result_of(bv::Json{{"draw_number", 4567},
                                            {"draw_date", "2026-03-14"},
                                            {"main_numbers", app.run_session().last_results.front().numbers},
                                            {"secondary_numbers", {7, 30}}});
    fetch_->release(0, record);
    QTRY_VERIFY_WITH_TIMEOUT(
        named<QLabel>(app, "vaultSummaryLabel")->text().contains("Auto checks logged: 4"), SLOW_WAIT_MS);
    QVERIFY(named<QLabel>(app, "vaultSummaryLabel")->text().contains("Latest live sync: Saved set"));

    // A record of another game is tracked too, but the card keeps the selected game.
    const QString before = named<QLabel>(app, "vaultSummaryLabel")->text();
    auto oz = sample_official_record("Oz Lotto");
    oz.latest_result = bv::test::latest_result_of(bv::Json{
        {"draw_number", 1600}, {"draw_date", "2026-03-14"}, {"main_numbers", {1, 2, 3, 4, 5, 6, 7}}});
    bv::test::track_and_show(app, "Oz Lotto", oz);
    QCOMPARE(named<QLabel>(app, "vaultSummaryLabel")->text(), before);
    QCOMPARE(bv::get_game_snapshot("Oz Lotto", app.vault().vault_file).total_tracked_results, 1);
}

void RefreshCycleTest::an_answer_after_the_window_closed_is_dropped() {
    QTest::mouseClick(named<QPushButton>(*app_, "refreshButton"), Qt::LeftButton);
    QVERIFY(fetch_->wait_for_requests(1));
    // The worker is held until after the close, so a close that waited for it would never return.
    app_.reset();
    fetch_->release(0, sample_official_record("Saturday Lotto"));
    QVERIFY(bv::test::workers_have_ended());
    // Had the answer been queued rather than dropped, it would run now on the freed window.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void RefreshCycleTest::an_offline_fetch_shows_the_failed_state_and_a_retry() {
    App& app = *app_;
    bv::test::FakeClock clock;  // 1 Mar 2025, 08:00 PM in Sydney
    QTest::mouseClick(named<QPushButton>(app, "refreshButton"), Qt::LeftButton);
    QVERIFY(fetch_->wait_for_requests(1));
    QCOMPARE(named<QLabel>(app, "heroLiveBadge")->text(), QString("REFRESHING LIVE DATA"));
    QVERIFY(shown(app, "fetchProgressBar"));
    QVERIFY(!shown(app, "retryFetchButton"));

    fetch_->release(0, offline_record("Saturday Lotto"));
    QTRY_COMPARE(named<QLabel>(app, "heroLiveBadge")->text(), QString("FETCH FAILED"));
    QCOMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(),
             QString("Saturday Lotto official data unavailable"));
    QCOMPARE(named<QLabel>(app, "fetchStatusLabel")->text(),
             QString("Fetch failed at 08:00:00 PM. Last successful fetch: none since Ballvane opened."));
    const auto* failure = named<QLabel>(app, "fetchFailureLabel");
    QCOMPARE(bv::test::shown_tooltip(*failure),
             QString("play page failed: Could not resolve host: www.thelott.com"));
    QVERIFY(failure->text().startsWith("play page failed: Could not"));
    QVERIFY(!failure->text().contains('\n'));
    QVERIFY(!named<QLabel>(app, "heroScheduleLabel")->text().startsWith("Refreshing"));
    QVERIFY(shown(app, "retryFetchButton"));
    QVERIFY(!shown(app, "fetchProgressBar"));

    // Retry: visibly in progress, and a second failure is visibly a new one.
    clock.advance(std::chrono::seconds(75));
    QTest::mouseClick(named<QPushButton>(app, "retryFetchButton"), Qt::LeftButton);
    QCOMPARE(named<QLabel>(app, "heroLiveBadge")->text(), QString("REFRESHING LIVE DATA"));
    QVERIFY(shown(app, "fetchProgressBar"));
    QVERIFY(fetch_->wait_for_requests(2));
    fetch_->release(1, offline_record("Saturday Lotto"));
    QTRY_COMPARE(named<QLabel>(app, "heroLiveBadge")->text(), QString("FETCH FAILED"));
    QVERIFY(named<QLabel>(app, "fetchStatusLabel")->text().startsWith("Fetch failed at 08:01:15 PM."));

    // Data arrives: the failure is gone; a later failure tells when data last came.
    QTest::mouseClick(named<QPushButton>(app, "refreshButton"), Qt::LeftButton);
    QVERIFY(fetch_->wait_for_requests(3));
    fetch_->release(2, sample_official_record("Saturday Lotto", "Saturday $5 Million"));
    QTRY_COMPARE(named<QLabel>(app, "heroLiveBadge")->text(), QString("LIVE OFFICIAL SNAPSHOT"));
    QVERIFY(!shown(app, "fetchStatusFrame"));
    clock.advance(std::chrono::minutes(30));
    QTest::mouseClick(named<QPushButton>(app, "refreshButton"), Qt::LeftButton);
    QVERIFY(fetch_->wait_for_requests(4));
    fetch_->release(3, offline_record("Saturday Lotto"));
    QTRY_COMPARE(named<QLabel>(app, "heroLiveBadge")->text(), QString("FETCH FAILED"));
    QCOMPARE(named<QLabel>(app, "fetchStatusLabel")->text(),
             QString("Fetch failed at 08:31:15 PM. Last successful fetch: 01 Mar 2025 08:01 PM."));

    // Data arrives but its latest result waits for the draws before it: said beside the state.
    QTest::mouseClick(named<QPushButton>(app, "refreshButton"), Qt::LeftButton);
    QVERIFY(fetch_->wait_for_requests(5));
    bv::OfficialGameData waiting = sample_official_record("Saturday Lotto", "Saturday $5 Million");
    waiting.history_note = "3 draws missing before draw 4729; they will be fetched at the next refresh";
    fetch_->release(4, waiting);
    QTRY_COMPARE(named<QLabel>(app, "heroLiveBadge")->text(), QString("LIVE OFFICIAL SNAPSHOT"));
    QVERIFY(shown(app, "fetchStatusFrame"));
    QCOMPARE(named<QLabel>(app, "fetchStatusLabel")->text(),
             QString("Fetched at 08:31:15 PM; the history is not up to date yet."));
    QCOMPARE(failure->toolTip(), bv::shell::plain_tooltip(QString::fromStdString(waiting.history_note)));
}

void RefreshCycleTest::a_failed_prefetch_shows_as_failed_when_its_game_is_chosen() {
    App& app = *app_;
    app.start_authenticated_experience();
    QVERIFY(fetch_->wait_for_requests(1));
    fetch_->release(0, sample_official_record("Saturday Lotto"));
    // The answer's hand-back starts the prefetch, so the loop must run meanwhile.
    QTRY_COMPARE(fetch_->games().size(), std::size_t{2});
    QCOMPARE(fetch_->games().back(), std::string("Weekday Windfall"));
    fetch_->release(1, offline_record("Weekday Windfall"));
    QTRY_VERIFY(app.live_data().live_game_cache.count("Weekday Windfall"));
    QTRY_VERIFY(app.startup_state().auto_run_complete);
    choose_option(named<QComboBox>(app, "gameMenu"), "Weekday Windfall");
    QCOMPARE(named<QLabel>(app, "heroLiveBadge")->text(), QString("FETCH FAILED"));
    QVERIFY(shown(app, "retryFetchButton"));
    // The opening run's analytics are Saturday Lotto's: no Weekday Windfall headline above them.
    QVERIFY(named<QLabel>(app, "analyticsSummaryLabel")->text().contains("Saturday Lotto"));
    QVERIFY(!named<QLabel>(app, "analyticsSummaryLabel")->text().contains("Headline:"));
}

void RefreshCycleTest::a_failed_refresh_keeps_the_last_good_record_marked_with_its_time() {
    App& app = *app_;
    bv::test::FakeClock clock(bv::TimePoint{std::chrono::sys_days{std::chrono::year{2026} / 11 / 7}} +
                              std::chrono::hours{10});
    QTest::mouseClick(named<QPushButton>(app, "refreshButton"), Qt::LeftButton);
    QVERIFY(fetch_->wait_for_requests(1));
    fetch_->release(
        0, sample_official_record("Saturday Lotto", "Saturday $5 Million", {1, 2, 3, 4, 5, 6, 7, 8}));
    QTRY_COMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(), QString("Saturday $5 Million"));

    clock.advance(std::chrono::minutes(15));
    QTest::mouseClick(named<QPushButton>(app, "refreshButton"), Qt::LeftButton);
    QVERIFY(fetch_->wait_for_requests(2));
    fetch_->release(1, offline_record("Saturday Lotto"));
    QTRY_COMPARE(named<QLabel>(app, "heroLiveBadge")->text(), QString("FETCH FAILED"));
    QCOMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(), QString("Saturday $5 Million"));
    QCOMPARE(named<QLabel>(app, "heroOfferLabel")->text(), QString("Division 1: $5 Million"));
    QCOMPARE(named<QLabel>(app, "heroScheduleLabel")->text(), QString("Draws every Saturday night"));
    QCOMPARE(app.live_data().snapshot.current_latest_numbers, (bv::Numbers{1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(cached_headline(app, "Saturday Lotto"), std::string("Saturday $5 Million"));
    QVERIFY(named<QLabel>(app, "snapshotMetaLabel")
                ->text()
                .endsWith("as of 07 Nov 2026 09:00 PM; the last refresh failed: play page failed: Could not "
                          "resolve host: www.thelott.com"));
    const std::string help = app.live_data().current_official_snapshot;
    QVERIFY2(help.rfind("Headline: Saturday $5 Million\n", 0) == 0, help.c_str());
    QVERIFY2(
        help.find("\nLast refresh failed: play page failed: Could not resolve host: www.thelott.com (showing "
                  "the data as of 07 Nov 2026 09:00 PM)") != std::string::npos,
        help.c_str());
}

void RefreshCycleTest::a_record_without_the_latest_result_says_the_vault_was_not_checked() {
    App& app = *app_;
    QTest::mouseClick(named<QPushButton>(app, "refreshButton"), Qt::LeftButton);
    QVERIFY(fetch_->wait_for_requests(1));
    auto pages_only =
        sample_official_record("Saturday Lotto", "Saturday $5 Million", {1, 2, 3, 4, 5, 6, 7, 8});
    fetch_->release(0, pages_only);
    QTRY_COMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(), QString("Saturday $5 Million"));
    QVERIFY(shown(app, "latestResultNoteLabel"));

    QTest::mouseClick(named<QPushButton>(app, "refreshButton"), Qt::LeftButton);
    QVERIFY(!shown(app, "latestResultNoteLabel"));
    QVERIFY(fetch_->wait_for_requests(2));
    pages_only.latest_result = bv::test::latest_result_of(bv::Json{{"draw_number", 4800},
                                                                   {"draw_date", "2026-11-07T00:00:00"},
                                                                   {"main_numbers", {1, 2, 3, 4, 5, 6}},
                                                                   {"secondary_numbers", {7, 8}}});
    fetch_->release(1, pages_only);
    QTRY_COMPARE(named<QLabel>(app, "heroLiveBadge")->text(), QString("LIVE OFFICIAL SNAPSHOT"));
    QVERIFY(!shown(app, "latestResultNoteLabel"));
}

BV_SHELL_TEST_MAIN(RefreshCycleTest)
#include "refresh_cycle_test.moc"
