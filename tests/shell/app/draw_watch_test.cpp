// The window watching the draws: the draw timer on the fake clock, the win banner and
// the next-draw line.
#include <chrono>
#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "common/json_document.h"
#include "common/workspace.h"
#include "fake_timers.h"
#include "shell/app/app.h"
#include "shell/panels/win_banner.h"
#include "shell_test_support.h"
#include "support/official_records.h"
#include "vault/vault_manager.h"

using bv::shell::App;
using bv::test::named;
using namespace std::chrono;

namespace {

// The date is counted by sys_days, so the result is UTC whatever the machine's time zone.
// utc(2026, 11, 7, 10) is 10:00 UTC, which is 9pm in Sydney under daylight saving.
bv::TimePoint utc(int y, int m, int d, int h, int min = 0) {
    return sys_days{year{y} / m / d} + hours{h} + minutes{min};
}

// A record holding a draw of that date, as a fetch that found it gives.
bv::OfficialGameData record_with_draw(const std::string& game, const char* draw_date,
                                      int draw_number = 4800) {
    // The sample fills every other field, so a test decides what a game already holds by the draw
    // date alone.
    bv::OfficialGameData record = bv::test::sample_official_record(game);
    // The result carries a number and a date, without drawn numbers or dividends, so it gives no
    // saved line anything to match.
    record.latest_result =
        bv::test::latest_result_of(bv::Json{{"draw_number", draw_number}, {"draw_date", draw_date}});
    return record;
}

// The notice is built by hand, without a vault or a draw. Game and draw number are the same in
// each, so two notices differ by line id and text.
bv::WinNotice win(const char* text, const char* line_id) {
    bv::WinNotice notice;
    notice.game = "Powerball";
    notice.draw_number = bv::DrawNumber{1590, ""};
    notice.saved_line_id = line_id;
    notice.text = text;
    return notice;
}

}  // namespace

// Each test drives an App whose time comes from timers_ and whose fetches are answered and
// recorded by fetch_. The init slot leaves Saturday Lotto as the one game behind on its draws, so
// each recorded fetch can be put down to it.
class DrawWatchTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void the_timer_waits_for_the_results_time_then_fetches_and_retries_each_quarter_hour();
    void after_a_day_without_the_draw_it_stops_and_says_so();
    void a_vault_hit_raises_the_banner_and_the_status_until_dismissed();
    void the_banner_lists_each_win_once_and_a_system_with_its_divisions();
    void the_dashboard_shows_the_next_draw_in_local_time();

private:
    // Declared in the order they are needed: members are destroyed in reverse, so the App goes
    // before the timers and the workspace it runs on.
    std::unique_ptr<bv::test::ShellWorkspace> workspace_;
    std::unique_ptr<bv::test::FakeTimers> timers_;
    bv::test::InstantFetch fetch_;
    std::unique_ptr<App> app_;
};

void DrawWatchTest::init() {
    // The pattern matches any text, so a single Qt warning fails the test. Qt Test forgets it
    // after each test function, which is why it is set here and not once.
    QTest::failOnWarning(QRegularExpression(".*"));
    workspace_ = std::make_unique<bv::test::ShellWorkspace>();
    // Saturday 7 Nov 2026, 8am in Sydney: tonight's Saturday Lotto results are due at 10:00 UTC.
    timers_ = std::make_unique<bv::test::FakeTimers>(utc(2026, 11, 6, 21));
    // The same test object serves all the tests, so the fetches seen by the last one are cleared
    // before the new App takes its function.
    fetch_ = {};
    app_ = bv::test::make_test_app(std::make_shared<bv::test::FakeDialogs>(), fetch_.function());
    // Every game but Saturday Lotto holds a draw newer than any results due this week.
    for (const char* game : {"Weekday Windfall", "Oz Lotto", "Powerball", "Set for Life"})
        app_->live_data().live_game_cache[game] = record_with_draw(game, "2026-11-20T00:00:00");
    // Last Saturday's draw: the one of 7 November is still missing and becomes due at 10:00 UTC.
    app_->live_data().live_game_cache["Saturday Lotto"] =
        record_with_draw("Saturday Lotto", "2026-10-31T00:00:00");
}

void DrawWatchTest::cleanup() {
    // The App goes first, then the workers are checked to have ended, and only then do the clock
    // and the workspace go, so nothing is left running that could still use them.
    app_.reset();
    QVERIFY(bv::test::workers_have_ended());
    timers_.reset();
    workspace_.reset();
}

void DrawWatchTest::the_timer_waits_for_the_results_time_then_fetches_and_retries_each_quarter_hour() {
    App& app = *app_;
    // At 8am in Sydney nothing is due: the check fetches nothing and only sets the time of the
    // next look.
    app.check_due_draws();
    QVERIFY(fetch_.seen().empty());
    QCOMPARE(app.next_draw_look(), utc(2026, 11, 7, 10));
    // Capped at an hour, so a suspended machine or a changed clock is caught up.
    QCOMPARE(timers_->next_due(&app), utc(2026, 11, 6, 22));

    // Hours pass by (the chart tabs' poll would make them slow to run through).
    timers_->clock().set(utc(2026, 11, 7, 9, 59));
    // This brings the clock to 09:59:59.999, one millisecond before the results time, where a
    // fetch would be too early.
    timers_->advance(minutes{1} - milliseconds{1});
    QVERIFY(fetch_.seen().empty());
    QCOMPARE(app.next_draw_look(), utc(2026, 11, 7, 10));
    // The last millisecond reaches 10:00 exactly. QTRY_COMPARE then keeps the event loop turning
    // until the fetch has been recorded.
    timers_->advance(milliseconds{1});
    QTRY_COMPARE(fetch_.seen(), std::vector<std::string>{"Saturday Lotto"});
    // The fetch did not bring the draw, so the next look is 10:00 plus 15 minutes. That is under
    // the hour's cap, so the timer is due at the same moment.
    QCOMPARE(app.next_draw_look(), utc(2026, 11, 7, 10, 15));
    QCOMPARE(timers_->next_due(&app), utc(2026, 11, 7, 10, 15));

    // A look before the quarter hour (a woken machine) tries nothing.
    timers_->advance(minutes{5});
    // At 10:05 the extra look leaves the retry at 10:15. Counting afresh from now would have moved
    // it to 10:20.
    app.check_due_draws();
    QCOMPARE(app.next_draw_look(), utc(2026, 11, 7, 10, 15));
    QCOMPARE(fetch_.seen().size(), std::size_t(1));
    // 5 and 10 minutes make up the quarter hour: at 10:15 the second fetch goes out and the next
    // look moves to 10:30.
    timers_->advance(minutes{10});
    QTRY_COMPARE(fetch_.seen().size(), std::size_t(2));
    QCOMPARE(app.next_draw_look(), utc(2026, 11, 7, 10, 30));

    // The draw is put straight into the cache, so the look at 10:30 finds it there and has no
    // reason for a third fetch.
    app.live_data().live_game_cache["Saturday Lotto"] =
        record_with_draw("Saturday Lotto", "2026-11-07T00:00:00");
    timers_->advance(minutes{15});
    // The draw arrived: the next look is for Sunday's Set for Life.
    QCOMPARE(app.next_draw_look(), utc(2026, 11, 8, 10));
    QCOMPARE(fetch_.seen().size(), std::size_t(2));
}

void DrawWatchTest::after_a_day_without_the_draw_it_stops_and_says_so() {
    App& app = *app_;
    // The clock is set and the check called by hand, so this test does not depend on the timer
    // firing.
    timers_->clock().set(utc(2026, 11, 7, 10));
    app.check_due_draws();
    QTRY_COMPARE(fetch_.seen().size(), std::size_t(1));
    // 24 hours and 5 minutes after the results were due, the day of checking is over: this look
    // reports the missing draw and does not fetch again.
    timers_->clock().set(utc(2026, 11, 8, 10, 5));
    app.check_due_draws();
    QCOMPARE(named<QLabel>(app, "statusLabel")->text(),
             QString("No Saturday Lotto results for the draw of 7 Nov 2026 after a day of checking; checking "
                     "again after the next draw."));
    // Sunday's 10:00 is already five minutes past, so the next look falls on Monday at 10:00.
    QCOMPARE(app.next_draw_look(), utc(2026, 11, 9, 10));
    QCOMPARE(fetch_.seen().size(), std::size_t(1));
}

void DrawWatchTest::a_vault_hit_raises_the_banner_and_the_status_until_dismissed() {
    App& app = *app_;
    const bv::Json line = {{"id", "aaaaaaaaaaaa"},
                           {"game", "Powerball"},
                           {"name", "Jackpot set"},
                           {"numbers", {3, 5, 7, 14, 27, 31, 34}},
                           {"bonus_label", "Powerball"},
                           {"bonus_numbers", {11}},
                           {"created_at", "2026-11-01T10:00:00"}};
    // The vault has to hold the line before the draw is tracked, because tracking is what compares
    // the two.
    bv::write_json_document(bv::current_workspace().vault(), {{"saved_lines", bv::Json::array({line})},
                                                              {"tracked_results", bv::Json::array()}});
    // The draw has all seven of the line's numbers and its bonus number 11, which makes it
    // division 1. The dividend of 4000000.0 appears in the text as $4,000,000.00.
    bv::OfficialGameData record = bv::test::sample_official_record("Powerball");
    record.draw_schedule = "Draws every Thursday";
    record.latest_result = bv::test::latest_result_of(
        bv::Json::parse(R"({"draw_number": 1590, "draw_date": "2026-11-05T00:00:00",
        "main_numbers": [3, 5, 7, 14, 27, 31, 34], "secondary_numbers": [11],
        "dividends": [{"division": 1, "winners": 1, "dividend": 4000000.0}]})"));
    auto* banner = named<bv::shell::WinBanner>(app, "winBanner");
    // isVisibleTo asks whether the banner would show if the window did, so the answer does not
    // depend on the window being on screen.
    QVERIFY(!banner->isVisibleTo(&app));
    bv::test::track_and_show(app, "Powerball", record);
    const QString text("Division 1 on Powerball draw 1590: Jackpot set, $4,000,000.00");
    QVERIFY(banner->isVisibleTo(&app));
    QCOMPARE(named<QLabel>(app, "winBannerLabel")->text(), text);
    QCOMPARE(named<QLabel>(app, "statusLabel")->text(), text);
    // Dismissing is tried through the real button, so its connection to the banner is covered too.
    QTest::mouseClick(named<QPushButton>(app, "winBannerDismiss"), Qt::LeftButton);
    QVERIFY(!banner->isVisibleTo(&app));
}

void DrawWatchTest::the_banner_lists_each_win_once_and_a_system_with_its_divisions() {
    QWidget host;
    // The banner stands on a bare widget here: its list of wins needs no App behind it.
    bv::shell::WinBanner banner(&host);
    banner.show_wins({win("Division 2 on Powerball draw 1590: Mine, $1,035.05", "a")});
    // The second call repeats win "a" and adds "b". The text must keep "a" once, in its first
    // place, with "b" on a new line under it.
    banner.show_wins(
        {win("Division 2 on Powerball draw 1590: Mine, $1,035.05", "a"),
         win("Division 5 x 9, Division 6 x 1 on Powerball draw 1590: System, prize not published", "b")});
    QCOMPARE(banner.text(),
             QString("Division 2 on Powerball draw 1590: Mine, $1,035.05\n"
                     "Division 5 x 9, Division 6 x 1 on Powerball draw 1590: System, prize not "
                     "published"));
    QVERIFY(banner.isVisibleTo(&host));
    // Dismissing both empties the list and hides the banner, so wins shown later do not bring the
    // old ones back.
    banner.dismiss();
    QVERIFY(banner.text().isEmpty());
    QVERIFY(!banner.isVisibleTo(&host));
    banner.show_wins({win("Division 2 on Powerball draw 1590: Mine, $1,035.05", "a")});
    // A dismissed win may come back when it is tracked again.
    QCOMPARE(banner.text(), QString("Division 2 on Powerball draw 1590: Mine, $1,035.05"));
}

void DrawWatchTest::the_dashboard_shows_the_next_draw_in_local_time() {
    App& app = *app_;
    app.render_snapshot();
    // Results at 10:00 UTC are 9pm in Sydney, which is eleven hours ahead in November.
    QCOMPARE(named<QLabel>(app, "nextDrawLabel")->text(), QString("Next draw: Saturday 09:00 PM"));
    // Every other game's beneath it, soonest first.
    QCOMPARE(named<QLabel>(app, "otherDrawsLabel")->text(),
             QString("Set for Life: Saturday 09:00 PM\nWeekday Windfall: Monday 09:00 PM\n"
                     "Oz Lotto: Tuesday 09:00 PM\nPowerball: Thursday 09:00 PM"));
    // Half an hour past the results time. The label gives a weekday and a time but no date, so 14
    // November reads the same as 7 November did.
    timers_->clock().set(utc(2026, 11, 7, 10, 30));
    app.render_snapshot();
    // Next week's, once tonight's time has passed.
    QCOMPARE(named<QLabel>(app, "nextDrawLabel")->text(), QString("Next draw: Saturday 09:00 PM"));
}

// The moc file has to be included below because the Q_OBJECT class is defined in this source file
// and not in a header.
BV_SHELL_TEST_MAIN(DrawWatchTest)
#include "draw_watch_test.moc"
