// The "Backtest" window: a backtest on its worker filling the table, the summary and the
// charts with the core's report, a cancelled one, a refused choice, and the window opened
// from the sidebar with the sidebar's choices.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "shell/state/official_mailbox.h"
#include "shell/widgets/chart_canvas.h"
#include "shell/windows/backtest_window.h"
#include "windows_test_support.h"
#include "workflows/backtest.h"

using bv::test::named;

namespace {

// Upper bound of a wait in milliseconds. The QTRY macros return as soon as their condition holds,
// so a generous limit costs a passing run nothing.
constexpr int WAIT_MS = 60000;

// A small valid set of choices that finishes quickly. Tests copy it and change single fields; the
// seed stays at its default here, so a test that compares results has to set one.
bv::BacktestOptions powerball_choices() {
    bv::BacktestOptions options;
    options.game = "Powerball";
    options.draws = 30;
    options.lines = 4;
    options.system_size = 8;
    options.systems = 2;
    return options;
}

}  // namespace

// The window's calls come back through a mailbox as in the application, whose lock the
// thread checker can see.
class BacktestWindowTest : public QObject {
    Q_OBJECT

public:
    // The returned function holds its own shared pointer to the mailbox, so a call posted late
    // from the worker still finds the mailbox alive.
    bv::shell::PostToGui queued_post() {
        return [mailbox = mailbox_](std::function<void()> call) { return mailbox->post(std::move(call)); };
    }

public slots:
    // A public slot on purpose: Qt Test runs private slots as tests, and this one must not be
    // taken for a test.
    void deliver_official_mail() { mailbox_->deliver(); }

private:
    // Shared by the tests of this class, each of which hands its window a fresh function from
    // queued_post().
    std::shared_ptr<bv::shell::OfficialMailbox> mailbox_ = std::make_shared<bv::shell::OfficialMailbox>(this);

private slots:
    // Runs once after the last test rather than after each one, since the tests post through the
    // same mailbox.
    void cleanupTestCase() { mailbox_->close(); }

    void a_backtest_fills_the_table_and_charts_with_the_cores_report() {
        bv::test::ShellWorkspace workspace;
        bv::shell::BacktestWindow window(nullptr, powerball_choices(), queued_post());
        QCOMPARE(named<QComboBox>(window, "backtestLinesMenu")->currentText(), QString("4"));
        QCOMPARE(named<QComboBox>(window, "backtestSystemSizeMenu")->currentText(), QString("8"));
        // A fixed seed lets the direct run further down repeat the window's backtest number for
        // number.
        named<QLineEdit>(window, "backtestSeedEntry")->setText("31");
        QTest::mouseClick(named<QPushButton>(window, "backtestRunButton"), Qt::LeftButton);
        QVERIFY(window.running());
        QVERIFY(!named<QPushButton>(window, "backtestRunButton")->isEnabled());
        // The wait keeps the event loop turning, which the window needs: the worker's calls reach
        // it through the mailbox on this thread.
        QTRY_VERIFY_WITH_TIMEOUT(!window.running(), WAIT_MS);

        // The expected report is computed here with the same inputs, choices and seed, so the test
        // holds no figures of its own. It relies on equal seeds giving equal backtests.
        auto options = powerball_choices();
        options.seed = 31;
        const auto inputs = bv::read_backtest_inputs(bv::current_workspace(), "Powerball");
        const auto report = bv::run_backtest(inputs.history, inputs.learning, options);
        QCOMPARE(named<QTableWidget>(window, "backtestTable")->rowCount(), 9);
        // One row for each of Powerball's nine divisions, in the report's order. Columns 4, 5 and
        // 6 must hold the picks, the control and the verdict.
        for (int row = 0; row < 9; ++row) {
            const auto& division = report.divisions[static_cast<std::size_t>(row)];
            QCOMPARE(named<QTableWidget>(window, "backtestTable")->item(row, 4)->text(),
                     QString::number(division.picks));
            QCOMPARE(named<QTableWidget>(window, "backtestTable")->item(row, 5)->text(),
                     QString::number(division.control));
            QCOMPARE(named<QTableWidget>(window, "backtestTable")->item(row, 6)->text(),
                     QString::fromStdString(division.verdict));
        }
        QCOMPARE(named<QLabel>(window, "backtestSummaryLabel")->text(),
                 QString::fromStdString(bv::backtest_totals_text(report)));
        QCOMPARE(named<QProgressBar>(window, "backtestProgress")->value(), 100);
        auto* canvas = named<QWidget>(window, "backtestChartFrame")->findChild<bv::shell::FigureCanvas*>();
        QVERIFY(canvas);
        QCOMPARE(canvas->figure().panels.size(), std::size_t(2));
        // The two buttons have swapped back: another run can start and there is nothing left to
        // cancel.
        QVERIFY(named<QPushButton>(window, "backtestRunButton")->isEnabled());
        QVERIFY(!named<QPushButton>(window, "backtestCancelButton")->isEnabled());
    }

    void cancel_stops_the_backtest_and_shows_the_draws_done() {
        bv::test::ShellWorkspace workspace;
        auto choices = powerball_choices();
        // 446 draws, with 20 lines and 20 systems for each, make the run long enough for the
        // cancel to land before its end. With the small base choices it could finish first.
        choices.draws = 446;
        choices.lines = 20;
        choices.systems = 20;
        bv::shell::BacktestWindow window(nullptr, choices, queued_post());
        QTest::mouseClick(named<QPushButton>(window, "backtestRunButton"), Qt::LeftButton);
        // Clicked straight after the start, with no wait in between. The window still counts as
        // running until the worker has reported back, hence the wait that follows.
        QTest::mouseClick(named<QPushButton>(window, "backtestCancelButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.running(), WAIT_MS);
        QVERIFY2(named<QLabel>(window, "backtestSummaryLabel")->text().contains("Stopped early"),
                 qPrintable(named<QLabel>(window, "backtestSummaryLabel")->text()));
        // A cancelled run must leave the bar short of 100, the value a completed one ends on.
        QVERIFY(named<QProgressBar>(window, "backtestProgress")->value() < 100);
    }

    void a_refused_choice_shows_its_message_and_starts_nothing() {
        bv::test::ShellWorkspace workspace;
        auto choices = powerball_choices();
        // Zero stands for no system size chosen, a choice the window can be opened with but not
        // run with.
        choices.system_size = 0;
        bv::shell::BacktestWindow window(nullptr, choices, queued_post());
        QTest::mouseClick(named<QPushButton>(window, "backtestRunButton"), Qt::LeftButton);
        // Checked right after the click: the refusal comes before any worker is started, so there
        // is nothing to wait for.
        QVERIFY(!window.running());
        QCOMPARE(named<QLabel>(window, "backtestSummaryLabel")->text(),
                 QString("Choose a system size before generating system games."));
        named<QLineEdit>(window, "backtestSeedEntry")->setText("-4");
        // With a valid size chosen, the seed of -4 is the one bad choice left, so the message has
        // to be about the seed.
        bv::test::choose_option(named<QComboBox>(window, "backtestSystemSizeMenu"), "8");
        QTest::mouseClick(named<QPushButton>(window, "backtestRunButton"), Qt::LeftButton);
        QVERIFY(!window.running());
        QVERIFY(
            named<QLabel>(window, "backtestSummaryLabel")->text().startsWith("The seed is a whole number"));
    }

    void the_sidebar_opens_one_backtest_window_with_its_choices() {
        bv::test::AppHarness h;
        bv::shell::App& app = h.start();
        bv::test::choose_option(named<QComboBox>(app, "gameMenu"), "Oz Lotto");
        bv::test::click(named<QPushButton>(app, "backtestButton"));
        QPointer<bv::shell::BacktestWindow> window = app.backtest_window();
        QVERIFY(window);
        QCOMPARE(named<QComboBox>(*window, "backtestGameMenu")->currentText(), QString("Oz Lotto"));
        // Compared with whatever the sidebar shows for the game, so the test does not depend on a
        // particular default size.
        QCOMPARE(named<QComboBox>(*window, "backtestSystemSizeMenu")->currentText(),
                 named<QComboBox>(app, "systemsMenu")->currentText());
        QCOMPARE(named<QComboBox>(*window, "backtestSystemsMenu")->currentText(), QString("2"));
        // Changing the game and clicking again must bring the new choice into the window already
        // open instead of creating another.
        bv::test::choose_option(named<QComboBox>(app, "gameMenu"), "Powerball");
        bv::test::click(named<QPushButton>(app, "backtestButton"));
        QCOMPARE(app.backtest_window(), window.data());
        QCOMPARE(named<QComboBox>(*window, "backtestGameMenu")->currentText(), QString("Powerball"));
        QCOMPARE(app.findChildren<bv::shell::BacktestWindow*>().size(), 1);
    }
};

QTEST_MAIN(BacktestWindowTest)
#include "backtest_window_test.moc"
