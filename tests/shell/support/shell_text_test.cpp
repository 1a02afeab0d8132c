// The shell's text helpers and small rules, as tables of cases.
#include <QTest>

#include "shell/app/window_mode.h"
#include "shell/support/dashboard_text.h"
#include "shell/support/ui_images.h"
#include "shell/widgets/result_card.h"

using bv::shell::build_brand_card_title;
using bv::shell::format_clock_time;
using bv::shell::format_timestamp;

class ShellTextTest : public QObject {
    Q_OBJECT
private slots:
    void brand_title_follows_the_draw_days_data();
    void brand_title_follows_the_draw_days();
    void format_timestamp_reads_iso_texts_data();
    void format_timestamp_reads_iso_texts();
    void format_clock_time_keeps_the_seconds_in_the_same_clock_data();
    void format_clock_time_keeps_the_seconds_in_the_same_clock();
    void window_mode_maximises_small_and_touch_screens_data();
    void window_mode_maximises_small_and_touch_screens();
    void score_colours_follow_the_bands_data();
    void score_colours_follow_the_bands();
    void best_cards_are_recognised_in_any_case_data();
    void best_cards_are_recognised_in_any_case();
    void lanczos_keeps_flat_colours_and_transparency();
};

void ShellTextTest::brand_title_follows_the_draw_days_data() {
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QString>("site_time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("next draw day after a Friday") << "Draws every Tuesday and Thursday"
                                                  << "2026-03-13 10:00:00"
                                                  << "Ready for Tuesday's Draw";
    QTest::newRow("draw day itself") << "Draws every Tuesday and Thursday"
                                     << "2026-03-10 08:30:00"
                                     << "Tuesday's Draw Ready";
    QTest::newRow("saturday game on a sunday") << "Draws every Saturday night"
                                               << "2026-03-15 09:00:00"
                                               << "Ready for Saturday's Draw";
    QTest::newRow("weekday word on a saturday") << "Drawn every weekday"
                                                << "2026-03-14 12:00:00"
                                                << "Ready for Monday's Draw";
    QTest::newRow("daily draws are always today") << "Drawn daily"
                                                  << "2026-03-15 12:00:00"
                                                  << "Sunday's Draw Ready";
    QTest::newRow("no draw days names the game") << "Results soon"
                                                 << "2026-03-13 10:00:00"
                                                 << "Ready for Oz Lotto";
    QTest::newRow("empty schedule names the game") << ""
                                                   << ""
                                                   << "Ready for Oz Lotto";
}

void ShellTextTest::brand_title_follows_the_draw_days() {
    QFETCH(QString, schedule);
    QFETCH(QString, site_time);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(
                 build_brand_card_title("Oz Lotto", schedule.toStdString(), site_time.toStdString())),
             expected);
}

void ShellTextTest::format_timestamp_reads_iso_texts_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("utc suffix is dropped") << "2026-03-05T19:30:00Z"
                                           << "05 Mar 2026 07:30 PM";
    QTest::newRow("date alone is midnight") << "2026-03-05"
                                            << "05 Mar 2026 12:00 AM";
    QTest::newRow("offset keeps the written clock time") << "2026-12-01T09:05:00+11:00"
                                                         << "01 Dec 2026 09:05 AM";
    QTest::newRow("noon is PM") << "2026-07-04 12:15:09"
                                << "04 Jul 2026 12:15 PM";
    QTest::newRow("empty value is unknown") << ""
                                            << "Unknown";
    QTest::newRow("text that is no date stays") << "next Tuesday"
                                                << "next Tuesday";
    QTest::newRow("impossible date stays") << "2026-02-30T10:00:00"
                                           << "2026-02-30T10:00:00";
}

void ShellTextTest::format_timestamp_reads_iso_texts() {
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(format_timestamp(value.toStdString())), expected);
}

void ShellTextTest::format_clock_time_keeps_the_seconds_in_the_same_clock_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("evening") << "2026-03-05T19:30:07"
                             << "07:30:07 PM";
    QTest::newRow("midnight is 12 AM") << "2026-03-05 00:00:59"
                                       << "12:00:59 AM";
    QTest::newRow("text that is no time stays") << "soon"
                                                << "soon";
}

void ShellTextTest::format_clock_time_keeps_the_seconds_in_the_same_clock() {
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(format_clock_time(value.toStdString())), expected);
}

void ShellTextTest::window_mode_maximises_small_and_touch_screens_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("touch");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("full hd screen") << 1920 << 1080 << 0 << true;
    QTest::newRow("limits are inclusive") << 1920 << 1200 << 0 << true;
    QTest::newRow("wide screen one pixel over") << 1921 << 1080 << 0 << false;
    QTest::newRow("large screen") << 2560 << 1600 << 0 << false;
    QTest::newRow("large touch screen") << 2560 << 1600 << 10 << true;
}

void ShellTextTest::window_mode_maximises_small_and_touch_screens() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, touch);
    QFETCH(bool, maximised);
    QCOMPARE(bv::shell::should_auto_maximize_window(width, height, touch), maximised);
}

void ShellTextTest::score_colours_follow_the_bands_data() {
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("colour");
    QTest::newRow("80 is green") << 80 << "#4caf50";
    QTest::newRow("85 is green") << 85 << "#4caf50";
    QTest::newRow("79 is yellow") << 79 << "#fdd835";
    QTest::newRow("60 is yellow") << 60 << "#fdd835";
    QTest::newRow("59 is red") << 59 << "#ef5350";
}

void ShellTextTest::score_colours_follow_the_bands() {
    QFETCH(int, score);
    QFETCH(QString, colour);
    QCOMPARE(bv::shell::ResultCard::score_color(score), colour);
}

void ShellTextTest::best_cards_are_recognised_in_any_case_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("best");
    QTest::newRow("marked line") << "Game 1 BEST" << true;
    QTest::newRow("lower case") << "game 3 best" << true;
    QTest::newRow("number check entry") << "My Entry" << false;
    QTest::newRow("system game") << "System 8 Game 1" << false;
}

void ShellTextTest::best_cards_are_recognised_in_any_case() {
    QFETCH(QString, title);
    QFETCH(bool, best);
    QCOMPARE(bv::shell::ResultCard::is_best_title(title.toStdString()), best);
}

void ShellTextTest::lanczos_keeps_flat_colours_and_transparency() {
    QImage source(64, 48, QImage::Format_RGBA8888);
    source.fill(QColor(216, 164, 76, 255));
    for (int y = 0; y < 48; ++y) {
        for (int x = 32; x < 64; ++x)
            source.setPixelColor(x, y, QColor(0, 0, 0, 0));
    }
    const QImage small = bv::shell::lanczos_resize(source, QSize(16, 12));
    QCOMPARE(small.size(), QSize(16, 12));
    QCOMPARE(small.format(), QImage::Format_RGBA8888);
    // Far from the edge the flat colour survives exactly; the transparent half stays
    // transparent without a dark fringe bleeding into it.
    QCOMPARE(small.pixelColor(2, 6), QColor(216, 164, 76, 255));
    QCOMPARE(small.pixelColor(13, 6).alpha(), 0);
    const QImage large = bv::shell::lanczos_resize(source, QSize(128, 96));
    QCOMPARE(large.pixelColor(10, 40), QColor(216, 164, 76, 255));
}

QTEST_GUILESS_MAIN(ShellTextTest)
#include "shell_text_test.moc"
