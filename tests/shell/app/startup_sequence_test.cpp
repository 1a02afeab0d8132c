// The startup sequence: splash, forced refresh, opening run and the moment the main
// window appears, with the official fetch released by the test and the window's timers
// on the fake clock.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "common/json_document.h"
#include "fake_timers.h"
#include "history/game_history.h"
#include "official/official_site.h"
#include "shell/app/app.h"
#include "shell/app/splash_screen.h"
#include "shell_test_support.h"
#include "workflows/fetch_official.h"

using bv::shell::App;
using bv::shell::SplashScreen;
using bv::test::named;
using bv::test::sample_official_record;
using namespace std::chrono_literals;

namespace {

// Answers go through a worker, a workbook append and its fsyncs: on a busy machine
// under the sanitizers that takes far longer than the usual five seconds.
constexpr int SLOW_WAIT_MS = 20000;

constexpr std::chrono::milliseconds SPLASH_MIN{bv::shell::STARTUP_SPLASH_MIN_MS};
// The pause between the data and the opening run, so the splash can say what comes.
constexpr std::chrono::milliseconds AUTO_RUN_DELAY{40};

// A Powerball draw that no seed workbook holds.
const char* UNSEEN_POWERBALL_DRAW = R"({"Success": true, "DrawResults": [{"DrawNumber": 1590,
    "DrawDate": "2026-11-05T00:00:00", "PrimaryNumbers": [1, 2, 3, 4, 5, 6, 8], "SecondaryNumbers": [20]}]})";

std::size_t run_log_entries(const std::filesystem::path& root) {
    const auto log = bv::read_json_document(root / "auto_history.json");
    return log && log->is_array() ? log->size() : 0;
}

}  // namespace

class StartupSequenceTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void window_opens_at_the_minimum_time_after_data_and_run();
    void late_data_opens_the_window_right_after_the_opening_run();
    void a_failed_startup_fetch_never_says_live_data_ready();
    void splash_progress_steps_every_163_ms();
    void splash_texts_are_shown_whole_at_their_wrap_widths();
    void ready_mark_counts_only_the_startup_game_once();
    void a_second_sign_in_only_shows_the_window();
    void a_failing_opening_run_is_reported_and_startup_finishes();
    void maximise_rule_takes_the_full_screen_without_a_window_manager();
    void is_startup_ready_needs_all_three_and_no_finish();
    void the_real_fetch_appends_the_startup_draw_once_and_shows_it();

private:
    // The answer has reached the window: its worker posts it through the event loop.
    bool data_arrives();
    // Runs the clock through the splash's minimum time and reports whether the window is up
    // once the opening run is logged.
    bool window_opens_after_the_splash();

    std::unique_ptr<bv::test::ShellWorkspace> workspace_;
    std::unique_ptr<bv::test::FakeTimers> timers_;
    std::unique_ptr<bv::test::GatedFetch> fetch_;
    std::unique_ptr<App> app_;
};

void StartupSequenceTest::init() {
    QTest::failOnWarning(QRegularExpression(".*"));
    workspace_ = std::make_unique<bv::test::ShellWorkspace>();
    timers_ = std::make_unique<bv::test::FakeTimers>();
    fetch_ = std::make_unique<bv::test::GatedFetch>();
    app_ = bv::test::make_test_app(std::make_shared<bv::test::FakeDialogs>(), fetch_->function());
    app_->auto_maximize_window = false;
}

void StartupSequenceTest::cleanup() {
    app_.reset();
    fetch_->release_all_with_failure("test over");
    QVERIFY(bv::test::workers_have_ended());
    timers_.reset();
    workspace_.reset();
}

bool StartupSequenceTest::data_arrives() {
    return QTest::qWaitFor([this] { return app_->startup_state().official_ready; }, SLOW_WAIT_MS);
}

bool StartupSequenceTest::window_opens_after_the_splash() {
    timers_->advance(SPLASH_MIN);
    // The opening run's log entry is written on a worker.
    return QTest::qWaitFor([this] { return app_->isVisible(); }, SLOW_WAIT_MS);
}

void StartupSequenceTest::window_opens_at_the_minimum_time_after_data_and_run() {
    App& app = *app_;
    QStringList statuses;
    QPointer<SplashScreen> splash;
    const auto start = bv::now();
    std::optional<bv::TimePoint> shown_at;
    connect(&app, &App::startup_finished, this, [&] {
        shown_at = bv::now();
        if (splash)
            statuses = splash->status_history();
    });
    app.start_authenticated_experience();
    splash = app.startup_splash();
    QVERIFY(splash && splash->isVisible());
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(splash->size(), QSize(560, 560));
    QVERIFY(!app.isVisible());
    QCOMPARE(app.startup_state().game_name, std::string("Saturday Lotto"));
    QVERIFY(fetch_->wait_for_requests(1));
    timers_->advance(300ms);
    fetch_->release(
        0, sample_official_record("Saturday Lotto", "Startup headline", {3, 11, 19, 27, 35, 42, 7, 30}));
    QVERIFY(data_arrives());
    QVERIFY(!app.startup_state().auto_run_complete);
    timers_->advance(AUTO_RUN_DELAY);
    QTRY_VERIFY(app.startup_state().auto_run_complete);
    // The run is done before the minimum time: the window waits for it, to the millisecond.
    timers_->advance(SPLASH_MIN - 300ms - AUTO_RUN_DELAY - 1ms);
    QVERIFY(!app.isVisible());
    timers_->advance(1ms);
    QVERIFY(app.isVisible());
    QVERIFY(app.startup_state().finished);
    QVERIFY(shown_at);
    QCOMPARE(*shown_at - start, std::chrono::duration_cast<bv::TimePoint::duration>(SPLASH_MIN));
    QTRY_VERIFY_WITH_TIMEOUT(!splash, SLOW_WAIT_MS);
    QCOMPARE(statuses,
             (QStringList{"Preparing your dashboard. Please wait while Ballvane AI Pro finishes loading.",
                          "Updating live official data from The Lott before opening your dashboard.",
                          "Refreshing the latest Saturday Lotto data from The Lott before opening.",
                          "Live data synced. Preparing your opening dashboard...",
                          "Generating your opening run with the latest live data...",
                          "Live data ready. Opening dashboard..."}));
    QCOMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(), QString("Startup headline"));
    QCOMPARE(app.run_session().last_results.size(), std::size_t{4});
    QCOMPARE(run_log_entries(workspace_->root()), std::size_t{1});
    QVERIFY(app.startup_state().prefetch_started);
    QVERIFY(fetch_->wait_for_requests(2));
    QCOMPARE(fetch_->games()[1], std::string("Weekday Windfall"));
    QCOMPARE(app.size(), QSize(1340, 820));
}

void StartupSequenceTest::late_data_opens_the_window_right_after_the_opening_run() {
    App& app = *app_;
    app.start_authenticated_experience();
    QVERIFY(fetch_->wait_for_requests(1));
    timers_->advance(SPLASH_MIN + 400ms);
    QVERIFY(app.startup_state().splash_complete);
    QVERIFY(!app.isVisible());
    fetch_->release(0, sample_official_record("Saturday Lotto"));
    QVERIFY(data_arrives());
    // The window opens as soon as the opening run has ended, without a second minimum wait.
    timers_->advance(AUTO_RUN_DELAY);
    QTRY_VERIFY(app.startup_state().auto_run_complete);
    QVERIFY(app.isVisible());
}

void StartupSequenceTest::a_failed_startup_fetch_never_says_live_data_ready() {
    App& app = *app_;
    QStringList statuses;
    QPointer<SplashScreen> splash;
    connect(&app, &App::startup_finished, this, [&] {
        if (splash)
            statuses = splash->status_history();
    });
    app.start_authenticated_experience();
    splash = app.startup_splash();
    QVERIFY(fetch_->wait_for_requests(1));
    fetch_->release_all_with_failure("network is down");
    QVERIFY(data_arrives());
    QVERIFY(window_opens_after_the_splash());
    QVERIFY(app.startup_state().finished);
    QCOMPARE(statuses.mid(3),
             (QStringList{"Live data could not be fetched. Preparing your opening dashboard...",
                          "Generating your opening run with the latest live data...",
                          "Live data could not be fetched. Opening dashboard with the stored "
                          "history..."}));
}

void StartupSequenceTest::splash_progress_steps_every_163_ms() {
    App& app = *app_;
    app.start_authenticated_experience();
    QPointer<SplashScreen> splash = app.startup_splash();
    QCOMPARE(splash->step_interval_ms(), 163);
    QCOMPARE(splash->progress(), 0.0);
    timers_->advance(162ms);
    QCOMPARE(splash->progress(), 0.0);
    timers_->advance(1ms);
    QCOMPARE(splash->progress(), 0.08);
    timers_->advance(8 * 163ms);
    QCOMPARE(splash->progress(), 0.95);
    QCOMPARE(splash->next_step(), std::size_t{9});
    // The last step holds until the window opens.
    timers_->advance(300ms);
    QCOMPARE(splash->progress(), 0.95);
    QVERIFY(fetch_->wait_for_requests(1));
    fetch_->release(0, sample_official_record("Saturday Lotto"));
    QVERIFY(data_arrives());
    timers_->advance(AUTO_RUN_DELAY);
    QTRY_VERIFY(app.isVisible());
}

void StartupSequenceTest::splash_texts_are_shown_whole_at_their_wrap_widths() {
    App& app = *app_;
    app.start_authenticated_experience();
    QPointer<SplashScreen> splash = app.startup_splash();
    QVERIFY(fetch_->wait_for_requests(1));
    for (auto [name, wrap] : {std::pair{"splashMessage", 420}, std::pair{"splashStatus", 400}}) {
        auto* label = splash->findChild<QLabel*>(name);
        QVERIFY(label);
        QTRY_COMPARE(label->width(), wrap);
        QVERIFY2(label->height() >= label->heightForWidth(label->width()), name);
    }
    fetch_->release(0, sample_official_record("Saturday Lotto"));
    QVERIFY(data_arrives());
    QVERIFY(window_opens_after_the_splash());
}

void StartupSequenceTest::ready_mark_counts_only_the_startup_game_once() {
    App& app = *app_;
    app.mark_startup_official_data_ready("Saturday Lotto");
    QVERIFY(!app.startup_state().official_ready);
    app.start_authenticated_experience();
    app.mark_startup_official_data_ready("Oz Lotto");
    QVERIFY(!app.startup_state().official_ready);
    QVERIFY(app.startup_state().auto_run_pending);
    app.mark_startup_official_data_ready("Saturday Lotto");
    QVERIFY(app.startup_state().official_ready);
    QVERIFY(!app.startup_state().auto_run_pending);
    QVERIFY(app.startup_state().prefetch_started);
    timers_->advance(AUTO_RUN_DELAY);
    QTRY_VERIFY(app.startup_state().auto_run_complete);
    const auto entries = run_log_entries(workspace_->root());
    app.mark_startup_official_data_ready("Saturday Lotto");
    timers_->advance(SPLASH_MIN);
    QCOMPARE(run_log_entries(workspace_->root()), entries);
}

void StartupSequenceTest::a_second_sign_in_only_shows_the_window() {
    App& app = *app_;
    app.start_authenticated_experience();
    QVERIFY(fetch_->wait_for_requests(1));
    fetch_->release(0, sample_official_record("Saturday Lotto"));
    QVERIFY(data_arrives());
    QVERIFY(window_opens_after_the_splash());
    QVERIFY(fetch_->wait_for_requests(2));
    const auto requests = fetch_->games().size();
    const auto timers = timers_->pending();
    app.hide();
    app.start_authenticated_experience();
    QVERIFY(app.isVisible());
    QVERIFY(!app.startup_splash());
    // No second splash, fetch or opening run was set going.
    QCOMPARE(timers_->pending(), timers);
    QCOMPARE(fetch_->games().size(), requests);
    QCOMPARE(run_log_entries(workspace_->root()), std::size_t{1});
}

void StartupSequenceTest::a_failing_opening_run_is_reported_and_startup_finishes() {
    App& app = *app_;
    // A folder where the run log belongs: the run cannot append its entry.
    std::filesystem::create_directories(workspace_->root() / "auto_history.json" / "blocked");
    app.start_authenticated_experience();
    QVERIFY(fetch_->wait_for_requests(1));
    fetch_->release(0, sample_official_record("Saturday Lotto"));
    QVERIFY(data_arrives());
    QVERIFY(window_opens_after_the_splash());
    QVERIFY2(named<QLabel>(app, "statusLabel")->text().startsWith("Startup run skipped: "),
             qPrintable(named<QLabel>(app, "statusLabel")->text()));
    QVERIFY(named<QLabel>(app, "statusLabel")->text().size() > QString("Startup run skipped: ").size());
    QVERIFY(named<QWidget>(app, "resultsFrame")->findChild<QWidget*>("emptyStateCard"));
    QVERIFY(app.startup_state().finished);
}

void StartupSequenceTest::maximise_rule_takes_the_full_screen_without_a_window_manager() {
    App& app = *app_;
    app.auto_maximize_window = true;
    app.start_authenticated_experience();
    QVERIFY(fetch_->wait_for_requests(1));
    fetch_->release(0, sample_official_record("Saturday Lotto"));
    QVERIFY(data_arrives());
    QVERIFY(window_opens_after_the_splash());
    QCOMPARE(app.frameGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
}

void StartupSequenceTest::is_startup_ready_needs_all_three_and_no_finish() {
    QVERIFY(bv::shell::StartupSequence::is_startup_ready(true, true, true));
    QVERIFY(!bv::shell::StartupSequence::is_startup_ready(true, true, true, true));
    QVERIFY(!bv::shell::StartupSequence::is_startup_ready(false, true, true));
    QVERIFY(!bv::shell::StartupSequence::is_startup_ready(true, false, true));
    QVERIFY(!bv::shell::StartupSequence::is_startup_ready(true, true, false));
}

void StartupSequenceTest::the_real_fetch_appends_the_startup_draw_once_and_shows_it() {
    bv::test::OfficialSite site;
    site.serve_powerball_pages();
    site.server.answer("POST", bv::test::API_PATH, bv::test::json_answer(UNSEEN_POWERBALL_DRAW));
    const auto sources = site.sources;
    app_ = bv::test::make_test_app(std::make_shared<bv::test::FakeDialogs>(),
                                   [sources](const std::string& game) {
                                       return bv::fetch_and_persist_official_data(
                                           bv::current_workspace(), game, sources, bv::default_http_client());
                                   });
    App& app = *app_;
    app.auto_maximize_window = false;
    named<QComboBox>(app, "gameMenu")
        ->setCurrentIndex(named<QComboBox>(app, "gameMenu")->findText("Powerball"));
    const auto draws_before = bv::load_game_history(bv::current_workspace(), "Powerball").draws.size();
    // The day after the draw: a draw dated after today is not taken.
    timers_->clock().set(std::chrono::sys_days{std::chrono::year{2026} / 11 / 6});

    app.start_authenticated_experience();
    QVERIFY(data_arrives());
    QVERIFY(window_opens_after_the_splash());
    auto history = bv::load_game_history(bv::current_workspace(), "Powerball");
    QCOMPARE(history.draws.size(), draws_before + 1);
    QCOMPARE(history.draws.back(), (bv::Numbers{1, 2, 3, 4, 5, 6, 8}));
    const auto& record = app.live_data().live_game_cache.at("Powerball");
    QCOMPARE(record.workbook_synced.value_or(false), true);
    QVERIFY(!record.headline.empty());
    QCOMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(), QString::fromStdString(record.headline));
    QCOMPARE(app.live_data().snapshot.current_latest_numbers, (bv::Numbers{1, 2, 3, 4, 5, 6, 8, 20}));
    QStringList groups;
    for (auto* group : named<QWidget>(app, "heroNumbersFrame")->findChildren<QWidget*>("heroNumberGroup"))
        groups << group->property("groupLabel").toString();
    QCOMPARE(groups, (QStringList{"Latest Numbers", "Powerball"}));
    QCOMPARE(app.run_session().last_results.size(), std::size_t{4});

    // The same draw again, by "Refresh": cached and shown, not appended a second time.
    QTest::mouseClick(named<QPushButton>(app, "refreshButton"), Qt::LeftButton);
    QVERIFY(app.live_data().snapshot.current_latest_numbers.empty());
    QTRY_VERIFY_WITH_TIMEOUT(!app.live_data().live_game_cache.at("Powerball").workbook_synced.value_or(true),
                             5000);
    QCOMPARE(app.live_data().snapshot.current_latest_numbers, (bv::Numbers{1, 2, 3, 4, 5, 6, 8, 20}));
    QCOMPARE(bv::load_game_history(bv::current_workspace(), "Powerball").draws.size(), draws_before + 1);
    // The prefetch has stored the other four games before the server goes away, so no
    // worker is left talking to it.
    QTRY_COMPARE_WITH_TIMEOUT(app.live_data().live_game_cache.size(), std::size_t{5}, 10000);
    app_.reset();
}

BV_SHELL_TEST_MAIN(StartupSequenceTest)
#include "startup_sequence_test.moc"
