// A vault win told on the desktop: run on a private session bus beside the stand-in
// notification service (tests/support/with_notification_service.sh), which writes each
// notification it receives to $BV_NOTIFICATIONS_FILE.
#include <cstdlib>
#include <fstream>
#include <memory>

#include <QRegularExpression>
#include <QTest>

#include "common/json_document.h"
#include "common/workspace.h"
#include "shell/app/app.h"
#include "shell_test_support.h"
#include "support/fake_clock.h"
#include "support/official_records.h"

using bv::shell::App;

namespace {

std::vector<bv::Json> received_notifications() {
    std::vector<bv::Json> notes;
    std::ifstream in(std::getenv("BV_NOTIFICATIONS_FILE"));
    for (std::string line; std::getline(in, line);)
        notes.push_back(bv::Json::parse(line));
    return notes;
}

bv::Json saved_line(const char* id, const char* name, bv::Numbers numbers) {
    return {{"id", id},
            {"game", "Powerball"},
            {"name", name},
            {"numbers", numbers},
            {"bonus_label", "Powerball"},
            {"bonus_numbers", {11}},
            {"created_at", "2026-11-01T10:00:00"}};
}

}  // namespace

class DesktopNotificationTest : public QObject {
    Q_OBJECT
private slots:
    void a_vault_hit_reaches_the_notification_service_once_and_never_one_told_already();
};

void DesktopNotificationTest::a_vault_hit_reaches_the_notification_service_once_and_never_one_told_already() {
    if (!std::getenv("BV_NOTIFICATIONS_FILE"))
        QSKIP("needs the stand-in notification service (with_notification_service.sh)");
    QTest::failOnWarning(QRegularExpression(".*"));
    bv::test::ShellWorkspace workspace;
    bv::test::FakeClock clock;
    bv::test::InstantFetch fetch;
    auto app = bv::test::make_test_app(std::make_shared<bv::test::FakeDialogs>(), fetch.function());
    bv::write_json_document(
        bv::current_workspace().vault(),
        {{"saved_lines",
          bv::Json::array({saved_line("aaaaaaaaaaaa", "Jackpot set", {3, 5, 7, 14, 27, 31, 34}),
                           saved_line("bbbbbbbbbbbb", "Told by the watcher", {3, 5, 7, 14, 27, 31, 1})})},
         {"tracked_results", bv::Json::array()}});
    // The watcher told the second line's win before the window saw the draw.
    bv::write_json_document(bv::current_workspace().told_wins(), {{"told", {"Powerball|1590|bbbbbbbbbbbb"}}});
    bv::OfficialGameData record = bv::test::sample_official_record("Powerball");
    record.draw_schedule = "Draws every Thursday";
    record.latest_result = bv::test::latest_result_of(
        bv::Json::parse(R"({"draw_number": 1590, "draw_date": "2026-11-05T00:00:00",
        "main_numbers": [3, 5, 7, 14, 27, 31, 34], "secondary_numbers": [11],
        "dividends": [{"division": 1, "winners": 1, "dividend": 4000000.0}]})"));

    bv::test::track_and_show(*app, "Powerball", record);
    QTRY_COMPARE(received_notifications().size(), std::size_t(1));
    const bv::Json note = received_notifications()[0];
    QCOMPARE(note["summary"].get<std::string>(), std::string("Ballvane: a saved line won"));
    QCOMPARE(note["body"].get<std::string>(),
             std::string("Division 1 on Powerball draw 1590: Jackpot set, $4,000,000.00"));

    bv::test::track_and_show(*app, "Powerball", record);
    // A new win after the repeat: notifications travel in order, so once it is in, a
    // second telling of the first would be in before it.
    record.latest_result = bv::test::latest_result_of(
        bv::Json::parse(R"({"draw_number": 1591, "draw_date": "2026-11-12T00:00:00",
        "main_numbers": [3, 5, 7, 14, 27, 31, 34], "secondary_numbers": [11],
        "dividends": [{"division": 1, "winners": 1, "dividend": 5000000.0}]})"));
    bv::test::track_and_show(*app, "Powerball", record);
    // Both lines win on it (the second line's win of 1590 was told, this one was not).
    QTRY_COMPARE(received_notifications().size(), std::size_t(3));
    for (std::size_t i = 1; i < 3; ++i) {
        const auto body = received_notifications()[i]["body"].get<std::string>();
        QVERIFY2(body.find(" on Powerball draw 1591: ") != std::string::npos, body.c_str());
    }
}

BV_SHELL_TEST_MAIN(DesktopNotificationTest)
#include "desktop_notification_test.moc"
