// The number check window and the check it runs in the main window.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "engine/odds.h"
#include "support/official_records.h"
#include "windows_test_support.h"

using namespace bv::test;

class NumberCheckWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> h;

    bv::shell::App& app() { return *h->app; }

    bv::shell::NumberCheckWindow& open_for(const QString& game) {
        choose_option(named<QComboBox>(app(), "gameMenu"), game);
        click(named<QPushButton>(app(), "checkNumbersButton"));
        return *app().check_window();
    }

private slots:
    void init() {
        fail_on_unexpected_warnings();
        h = std::make_unique<AppHarness>();
        h->sign_in_owner();
        h->start();
    }
    void cleanup() { h.reset(); }

    void the_window_asks_for_the_games_numbers() {
        auto& window = open_for("Powerball");
        QCOMPARE(window.windowTitle(), QString("Ballvane AI Pro Number Check"));
        QCOMPARE(window.width(), 520);
        QCOMPARE(window.minimumSize(), window.maximumSize());
        const auto texts = visible_label_texts(&window);
        QVERIFY(texts.contains("Check My Numbers: Powerball"));
        QVERIFY(
            texts.contains("Enter 7 main numbers between 1 and 35.\nYou can separate numbers with spaces or "
                           "commas.\nAdd one Powerball number between 1 and 20."));
        QVERIFY(find_named<QLineEdit>(&window, "powerballEntry"));
        QCOMPARE(named<QLineEdit>(window, "powerballEntry")->placeholderText(), QString("Example: 15"));
        // As many numbers as Powerball draws, not the six of the other games.
        QCOMPARE(named<QLineEdit>(window, "mainNumbersEntry")->placeholderText(),
                 QString("Example: 4, 9, 13, 17, 22, 26, 31"));
        QTRY_VERIFY(named<QLineEdit>(window, "mainNumbersEntry")->hasFocus());
    }

    // The odds of every division follow the entries, whole: the window grows to hold
    // Powerball's nine divisions and keeps its height for the shorter lists.
    void the_window_shows_the_odds_of_one_line_data() {
        QTest::addColumn<QString>("game");
        for (const char* game : {"Saturday Lotto", "Oz Lotto", "Powerball", "Set for Life"})
            QTest::newRow(game) << QString(game);
    }
    void the_window_shows_the_odds_of_one_line() {
        QFETCH(QString, game);
        auto& window = open_for(game);
        auto* odds = named<QLabel>(window, "checkOddsLabel");
        QCOMPARE(odds->text(), QString::fromStdString(bv::line_odds_text(game.toStdString())));
        QVERIFY(window.height() >= 430);
        QCOMPARE(window.minimumSize(), window.maximumSize());
        window.grab();  // lays the window out as it is shown
        const auto* submit = named<QPushButton>(window, "checkNumbersSubmit");
        QVERIFY2(odds->geometry().bottom() < submit->geometry().top(), qPrintable(game));
        QVERIFY(odds->height() >= odds->heightForWidth(odds->width()));
    }

    // A cached latest result with dividends names the prize of the entry's division.
    void a_check_against_the_cached_result_names_the_division_and_prize() {
        auto record = sample_official_record("Saturday Lotto", {}, {3, 12, 18, 24, 40, 41, 31, 44});
        record.latest_result =
            bv::test::latest_result_of(bv::Json::parse(R"({"draw_number": 4700, "draw_date": "2026-09-05",
            "main_numbers": [3, 12, 18, 24, 40, 41], "secondary_numbers": [31, 44],
            "dividends": [{"division": 3, "winners": 120, "dividend": 6543.1}]})"));
        app().live_data().live_game_cache["Saturday Lotto"] = record;
        auto& window = open_for("Saturday Lotto");
        QTest::keyClicks(named<QLineEdit>(window, "mainNumbersEntry"), "3 12 18 24 38 40");
        click(buttons_with_text(&window, "Check Numbers").front());
        QTRY_VERIFY(!app().check_window());
        QString body;
        for (auto* card : named<QWidget>(app(), "resultsFrame")->findChildren<QWidget*>("insightCard")) {
            if (card->property("title").toString() == "Check Results")
                body = named<QLabel>(*card, "insightBody")->text();
        }
        // 5 winning numbers without a supplementary is Division 3; the summary's own lines come first.
        QVERIFY2(body.contains("Latest official main hits: 5/6 (03 12 18 24 40)\n"), qPrintable(body));
        QVERIFY2(body.endsWith("\nDivision: 3 - $6,543.10"), qPrintable(body));
    }

    void a_game_without_powerball_has_one_entry() {
        auto& window = open_for("Oz Lotto");
        QVERIFY(!find_named<QLineEdit>(&window, "powerballEntry"));
        QVERIFY(visible_label_texts(&window).join("\n").contains(
            "Supplementary numbers are drawn by The Lott and do not need to be entered."));
    }

    void failed_validation_keeps_the_window_and_the_texts_data() {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("powerball");
        QTest::addColumn<QString>("message");
        QTest::newRow("one number short")
            << "Saturday Lotto"
            << "1 2 3 4 5"
            << ""
            << "Enter exactly 6 main numbers between 1 and 45 for Saturday Lotto.";
        QTest::newRow("a repeat among six") << "Saturday Lotto"
                                            << "1 2 3 4 5 5"
                                            << ""
                                            << "Use unique main numbers only.";
        QTest::newRow("a zero") << "Saturday Lotto"
                                << "0 2 3 4 5 6"
                                << ""
                                << "Main numbers must stay between 1 and 45.";
        QTest::newRow("two powerballs") << "Powerball"
                                        << "1 2 3 4 5 6 7"
                                        << "5 9"
                                        << "Enter only one Powerball number.";
        QTest::newRow("powerball too high") << "Powerball"
                                            << "1 2 3 4 5 6 7"
                                            << "21"
                                            << "Powerball must stay between 1 and 20.";
    }
    void failed_validation_keeps_the_window_and_the_texts() {
        QFETCH(QString, game);
        QFETCH(QString, main);
        QFETCH(QString, powerball);
        QFETCH(QString, message);
        auto& window = open_for(game);
        QPointer<bv::shell::NumberCheckWindow> guard(&window);
        QTest::keyClicks(named<QLineEdit>(window, "mainNumbersEntry"), main);
        if (find_named<QLineEdit>(&window, "powerballEntry"))
            QTest::keyClicks(named<QLineEdit>(window, "powerballEntry"), powerball);
        click(buttons_with_text(&window, "Check Numbers").front());
        QCOMPARE(h->dialogs->texts("error"), QStringList{message});
        QCOMPARE(h->dialogs->shown.back().title, QString("Ballvane AI Pro"));
        QVERIFY(guard && guard->isVisible());
        QCOMPARE(named<QLineEdit>(window, "mainNumbersEntry")->text(), main);
        QVERIFY(app().run_session().last_results.empty());
    }

    void return_submits_and_a_passed_check_replaces_the_dashboard() {
        auto& window = open_for("Saturday Lotto");
        QPointer<bv::shell::NumberCheckWindow> guard(&window);
        QTest::keyClicks(named<QLineEdit>(window, "mainNumbersEntry"), "3,12 18;24-31 38");
        QTest::keyClick(named<QLineEdit>(window, "mainNumbersEntry"), Qt::Key_Return);
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!app().check_window());
        QCOMPARE(app().run_session().last_results.size(), std::size_t{1});
        QCOMPARE(app().run_session().last_results[0].title, std::string("My Entry"));
        QCOMPARE(app().run_session().last_results[0].type, std::string("Custom Check"));
        QCOMPARE(app().run_session().last_results[0].numbers, (bv::Numbers{3, 12, 18, 24, 31, 38}));
        QVERIFY(!app().run_session().last_run_dna);
        const auto texts = visible_label_texts(named<QWidget>(app(), "resultsFrame"));
        QVERIFY(texts.contains("My Number Check"));
        QVERIFY(texts.contains("Check Results"));
        QVERIFY(named<QLabel>(app(), "statusLabel")->text().startsWith("Checked your numbers against "));
        QVERIFY(named<QLabel>(app(), "statusLabel")->text().contains("using history only"));
        QVERIFY(app().run_session().current_analytics_snapshot.find("Checked entry score: ") !=
                std::string::npos);
        QVERIFY(app().run_session().analytics_context.has_data);
    }

    void return_submits_from_an_entry_and_presses_a_focused_button() {
        auto& window = open_for("Powerball");
        QTest::keyClicks(named<QLineEdit>(window, "mainNumbersEntry"), "1 2 3 4 5 6 7");
        QTest::keyClicks(named<QLineEdit>(window, "powerballEntry"), "9");
        QPointer<QWidget> guard(&window);
        auto* cancel = buttons_with_text(&window, "Cancel").front();
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
        // The focused button is what Return presses: Cancel closes without a check.
        QTRY_VERIFY(!guard);
        QVERIFY(app().run_session().last_results.empty());

        auto& again = open_for("Powerball");
        QTest::keyClicks(named<QLineEdit>(again, "mainNumbersEntry"), "1 2 3 4 5 6 7");
        QTest::keyClicks(named<QLineEdit>(again, "powerballEntry"), "9");
        QTest::keyClick(named<QLineEdit>(again, "powerballEntry"), Qt::Key_Return);
        QTRY_COMPARE(app().run_session().last_results.size(), std::size_t{1});
        QCOMPARE(app().run_session().last_results[0].bonus_label, std::string("Powerball"));
        QCOMPARE(app().run_session().last_results[0].bonus_numbers, (bv::Numbers{9}));
    }

    void the_window_keeps_the_game_it_was_opened_for() {
        auto& window = open_for("Powerball");
        choose_option(named<QComboBox>(app(), "gameMenu"), "Saturday Lotto");
        QTest::keyClicks(named<QLineEdit>(window, "mainNumbersEntry"), "1 2 3 4 5 6");
        click(buttons_with_text(&window, "Check Numbers").front());
        QCOMPARE(h->dialogs->texts("error"),
                 QStringList{"Enter exactly 7 main numbers between 1 and 35 for Powerball."});
    }

    void cancel_closes_and_reopening_makes_a_fresh_window() {
        auto& window = open_for("Saturday Lotto");
        QPointer<bv::shell::NumberCheckWindow> first(&window);
        QTest::keyClicks(named<QLineEdit>(window, "mainNumbersEntry"), "1 2");
        click(named<QPushButton>(app(), "checkNumbersButton"));
        QTRY_VERIFY(first.isNull());
        QVERIFY(app().check_window());
        QVERIFY(named<QLineEdit>(*app().check_window(), "mainNumbersEntry")->text().isEmpty());
        click(buttons_with_text(app().check_window(), "Cancel").front());
        QTRY_VERIFY(!app().check_window());
        QVERIFY(h->dialogs->shown.empty());
    }
};

QTEST_MAIN(NumberCheckWindowTest)
#include "number_check_window_test.moc"
