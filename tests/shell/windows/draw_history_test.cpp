// The draw history table, its filters and per-number summary without a window, then the
// "Draw History" window once on a large history, and the history actions of the main
// window: the window from the sidebar, an import and a backfill from a local server.
#include <QAbstractItemModelTester>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>

#include "common/clock.h"
#include "common/workspace.h"
#include "engine/game_rules.h"
#include "history/game_history.h"
#include "official/draw_range.h"
#include "shell/models/draw_filter_proxy.h"
#include "shell/models/draw_history_model.h"
#include "shell/models/number_summary_model.h"
#include "shell/windows/draw_history_window.h"
#include "shell/windows/history_actions.h"
#include "support/fake_clock.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"
#include "windows_test_support.h"

using bv::DrawRecord;
using bv::GameHistory;
using bv::Numbers;
using bv::shell::DrawFilterProxy;
using bv::shell::DrawHistoryModel;
using bv::test::named;

namespace {

GameHistory saturday_history() {
    GameHistory history;
    history.game = "Saturday Lotto";
    history.draws = {
        {4700, "2026-09-05", {7, 23, 1, 2, 3, 4}, {5, 6}},
        {4702, "2026-09-12", {7, 8, 9, 10, 11, 12}, {23, 13}},
        {4704, "2026-09-19", {23, 14, 15, 16, 17, 7}, {18, 19}},
        {4706, "2026-09-26", {20, 21, 22, 24, 25, 26}, {7, 23}},
    };
    return history;
}

QStringList column(const QAbstractItemModel& model, int column_index) {
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, column_index).data().toString();
    return values;
}

// 10,000 Set for Life draws of scattered numbers.
GameHistory large_history() {
    GameHistory history;
    history.game = "Set for Life";
    for (int i = 0; i < 10000; ++i) {
        Numbers main;
        std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(i + 1);
        while (main.size() < 7) {
            state = state * 1664525u + 1013904223u;
            const int number = 1 + static_cast<int>((state >> 16) % 44);
            if (std::find(main.begin(), main.end(), number) == main.end())
                main.push_back(number);
        }
        history.draws.push_back({1691 + i, "2020-03-23", main, {}});
    }
    return history;
}

// A Powerball draw of the current format after the shipped ones (1144 to 1589), its
// numbers unlike every other draw's.
// Weekly draws after the shipped workbook's last (1589 of 29 Oct 2026).
bv::Json powerball_draw(std::int64_t number) {
    const int x = static_cast<int>(number - 1500);
    int year = 0, month = 0, day = 0;
    bv::civil_from_days(bv::days_from_civil(2026, 10, 29) + 7 * (number - 1589), year, month, day);
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT00:00:00", year, month, day);
    return bv::Json::object({{"DrawNumber", number},
                             {"DrawDate", date},
                             {"PrimaryNumbers", {1 + (x / 20) % 29, 30, 31, 32, 33, 34, 35}},
                             {"SecondaryNumbers", {1 + x % 20}}});
}

bv::test::HttpAnswer draws_answer(std::int64_t from, std::int64_t to) {
    bv::Json draws = bv::Json::array();
    for (std::int64_t n = from; n <= to; ++n)
        draws.push_back(powerball_draw(n));
    return bv::test::json_answer(bv::Json::object({{"Draws", draws}}).dump());
}

// Points the results service of the process at a local server for one test.
class ScopedResultsService {
public:
    explicit ScopedResultsService(const std::string& url) {
        qputenv("BALLVANE_RESULTS_API_URL", QByteArray::fromStdString(url));
        qputenv("BALLVANE_HTTP_TIMEOUT_MS", "30000");
    }
    ~ScopedResultsService() {
        qunsetenv("BALLVANE_RESULTS_API_URL");
        qunsetenv("BALLVANE_HTTP_TIMEOUT_MS");
    }
};

}  // namespace

// Boxes that stay open a while, as a user reads them, noting every progress dialog
// that shows over them meanwhile.
class ReadingDialogs : public bv::test::ScriptedDialogs {
public:
    QStringList progress_over_boxes;

    void show_info(QWidget* parent, const QString& title, const QString& text) override {
        read_for_a_while();
        ScriptedDialogs::show_info(parent, title, text);
    }
    void show_error(QWidget* parent, const QString& title, const QString& text) override {
        read_for_a_while();
        ScriptedDialogs::show_error(parent, title, text);
    }

private:
    // A nested loop as a modal box runs it: unlike QTest::qWait it leaves the deletions
    // asked for before it alone.
    void read_for_a_while() {
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(top);
                if (progress && progress->isVisible())
                    progress_over_boxes << progress->labelText();
            }
        });
        look.start(50);
        QTimer::singleShot(600, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

class DrawHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void the_model_shows_each_draw_and_sorts_by_draw_number() {
        DrawHistoryModel model;
        model.set_history(saturday_history());
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.headerData(DrawHistoryModel::SECONDARY_COLUMN, Qt::Horizontal).toString(),
                 QString("Supplementary"));
        QCOMPARE(model.index(0, DrawHistoryModel::DATE_COLUMN).data().toString(), QString("Sat, 5 Sep 2026"));
        QCOMPARE(model.index(0, DrawHistoryModel::NUMBERS_COLUMN).data().toString(),
                 QString("07 23 01 02 03 04"));
        DrawFilterProxy proxy;
        proxy.setSourceModel(&model);
        proxy.sort(DrawHistoryModel::DRAW_COLUMN, Qt::DescendingOrder);
        QCOMPARE(column(proxy, DrawHistoryModel::DRAW_COLUMN), (QStringList{"4706", "4704", "4702", "4700"}));

        GameHistory powerball;
        powerball.game = "Powerball";
        model.set_history(powerball);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.headerData(DrawHistoryModel::SECONDARY_COLUMN, Qt::Horizontal).toString(),
                 QString("Powerball"));
    }

    // Qt's own checker of the model rules (counts and indexes agree, changes are announced
    // around themselves, every role answers sensibly) through loads, reloads, filters and sorts.
    void the_models_keep_the_item_model_rules() {
        using Tester = QAbstractItemModelTester;
        DrawHistoryModel draws;
        bv::shell::NumberSummaryModel summary;
        DrawFilterProxy proxy;
        proxy.setSourceModel(&draws);
        const Tester draws_tester(&draws, Tester::FailureReportingMode::QtTest);
        const Tester summary_tester(&summary, Tester::FailureReportingMode::QtTest);
        const Tester proxy_tester(&proxy, Tester::FailureReportingMode::QtTest);

        GameHistory empty;
        empty.game = "Saturday Lotto";
        GameHistory powerball;
        powerball.game = "Powerball";
        powerball.draws = {{1589, "2026-10-29", {1, 2, 3, 4, 5, 6, 8}, {20}},
                           {1590, "2026-11-05", {7, 9, 10, 11, 12, 13, 14}, {2}}};
        for (const GameHistory& history : {saturday_history(), empty, powerball, saturday_history()}) {
            draws.set_history(history);
            summary.set_history(history);
            proxy.sort(DrawHistoryModel::DATE_COLUMN, Qt::DescendingOrder);
            proxy.set_numbers({7});
            proxy.set_date_range("2026-09-10", "");
            proxy.set_draw_range(4702, std::nullopt);
            proxy.sort(DrawHistoryModel::NUMBERS_COLUMN, Qt::AscendingOrder);
            proxy.set_numbers({});
            proxy.set_date_range("", "");
            proxy.set_draw_range(std::nullopt, std::nullopt);
            QCOMPARE(proxy.rowCount(), draws.rowCount());
            QCOMPARE(draws.rowCount(), static_cast<int>(history.draws.size()));
        }
    }

    void filters_combine_numbers_dates_and_draw_numbers_data() {
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("date_from");
        QTest::addColumn<QString>("date_to");
        QTest::addColumn<qlonglong>("draw_from");  // 0: none
        QTest::addColumn<qlonglong>("draw_to");
        QTest::addColumn<QStringList>("draws");
        QTest::newRow("no filter") << ""
                                   << ""
                                   << "" << 0LL << 0LL << QStringList{"4700", "4702", "4704", "4706"};
        // Supplementaries do not count: 4702 and 4706 hold 23 only as a supplementary.
        QTest::newRow("main numbers 7 and 23") << "7 23"
                                               << ""
                                               << "" << 0LL << 0LL << QStringList{"4700", "4704"};
        QTest::newRow("one number") << "7"
                                    << ""
                                    << "" << 0LL << 0LL << QStringList{"4700", "4702", "4704"};
        QTest::newRow("date range inclusive") << ""
                                              << "2026-09-12"
                                              << "2026-09-19" << 0LL << 0LL << QStringList{"4702", "4704"};
        QTest::newRow("draw numbers from") << ""
                                           << ""
                                           << "" << 4704LL << 0LL << QStringList{"4704", "4706"};
        QTest::newRow("all at once") << "7"
                                     << "2026-09-06"
                                     << "" << 0LL << 4704LL << QStringList{"4702", "4704"};
        QTest::newRow("nothing matches") << "44"
                                         << ""
                                         << "" << 0LL << 0LL << QStringList{};
    }

    void filters_combine_numbers_dates_and_draw_numbers() {
        QFETCH(QString, numbers);
        QFETCH(QString, date_from);
        QFETCH(QString, date_to);
        QFETCH(qlonglong, draw_from);
        QFETCH(qlonglong, draw_to);
        QFETCH(QStringList, draws);
        DrawHistoryModel model;
        model.set_history(saturday_history());
        DrawFilterProxy proxy;
        proxy.setSourceModel(&model);
        proxy.set_numbers(*bv::shell::parse_number_filter(numbers.toStdString()));
        proxy.set_date_range(date_from.toStdString(), date_to.toStdString());
        proxy.set_draw_range(draw_from ? std::optional<std::int64_t>(draw_from) : std::nullopt,
                             draw_to ? std::optional<std::int64_t>(draw_to) : std::nullopt);
        QCOMPARE(column(proxy, DrawHistoryModel::DRAW_COLUMN), draws);
    }

    void number_filters_read_blanks_and_commas_only() {
        QCOMPARE(*bv::shell::parse_number_filter(" 7, 23  7 "), (Numbers{7, 23}));
        QCOMPARE(*bv::shell::parse_number_filter(""), Numbers{});
        QVERIFY(!bv::shell::parse_number_filter("7 and 23"));
        QVERIFY(!bv::shell::parse_number_filter("-7"));
        QCOMPARE(*bv::shell::parse_number_filter("7,\u00a0\uff12\uff13"), (Numbers{7, 23}));
        QVERIFY(!bv::shell::parse_number_filter("7,,23"));
    }

    // The summary of the shipped Set for Life history agrees with what a run computes.
    void the_summary_matches_the_runs_hot_cold_and_overdue_numbers() {
        bv::test::ScopedWorkspace workspace;
        std::filesystem::create_directories(workspace.root() / "data");
        std::filesystem::copy_file(std::filesystem::path(BV_SOURCE_DIR) / "data" / "SetForLife.xlsx",
                                   workspace.root() / "data" / "SetForLife.xlsx");
        const GameHistory records = bv::load_game_draw_records(bv::current_workspace(), "Set for Life");
        const bv::HistoryTriple run = bv::load_game_history(bv::current_workspace(), "Set for Life");
        QCOMPARE(records.draws.size(), run.draws.size());
        const auto summary = bv::shell::summarize_numbers(records);
        QCOMPARE(summary.size(), std::size_t(44));

        const auto [hot, cold] = bv::get_hot_cold(run.history_numbers);
        const Numbers overdue = bv::get_overdue_numbers(run.draws, 44);
        Numbers flagged_hot, flagged_cold, flagged_overdue;
        int total = 0;
        for (const auto& row : summary) {
            if (row.hot)
                flagged_hot.push_back(row.number);
            if (row.cold)
                flagged_cold.push_back(row.number);
            if (row.overdue)
                flagged_overdue.push_back(row.number);
            total += row.times_drawn;
            QCOMPARE(row.times_drawn, static_cast<int>(std::count(run.history_numbers.begin(),
                                                                  run.history_numbers.end(), row.number)));
            // Overdue means unseen in the newest twelve draws.
            QCOMPARE(row.overdue, !row.draws_since || *row.draws_since >= 12);
        }
        std::sort(flagged_hot.begin(), flagged_hot.end());
        std::sort(flagged_cold.begin(), flagged_cold.end());
        Numbers sorted_hot = hot, sorted_cold = cold;
        std::sort(sorted_hot.begin(), sorted_hot.end());
        std::sort(sorted_cold.begin(), sorted_cold.end());
        QCOMPARE(flagged_hot, sorted_hot);
        QCOMPARE(flagged_cold, sorted_cold);
        QCOMPARE(flagged_overdue, overdue);
        QCOMPARE(total, 7 * 2413);
        const auto& newest = records.draws.back();
        QCOMPARE(*summary[static_cast<std::size_t>(newest.main[0] - 1)].draws_since, std::size_t(0));
    }

    void the_window_opens_on_ten_thousand_draws_and_filters_as_typed() {
        bv::shell::DrawHistoryWindow window(nullptr, large_history());
        QCoreApplication::processEvents();
        QCOMPARE(named<QLabel>(window, "drawHistoryTitleLabel")->text(),
                 QString("Set for Life Draw History"));
        QCOMPARE(named<QLabel>(window, "drawHistoryStatusLabel")->text(),
                 QString("Showing 10000 of 10000 draws."));
        QCOMPARE(named<QTableView>(window, "drawHistoryTable")
                     ->model()
                     ->index(0, DrawHistoryModel::DRAW_COLUMN)
                     .data()
                     .toString(),
                 QString("11690"));

        int expected = 0;
        for (const auto& draw : large_history().draws) {
            const auto has = [&](int n) {
                return std::find(draw.main.begin(), draw.main.end(), n) != draw.main.end();
            };
            expected += has(7) && has(23) ? 1 : 0;
        }
        QVERIFY(expected > 0);
        QTest::keyClicks(named<QLineEdit>(window, "drawHistoryNumbersEntry"), "7 23");
        QCOMPARE(named<QLabel>(window, "drawHistoryStatusLabel")->text(),
                 QString("Showing %1 of 10000 draws.").arg(expected));
        QCOMPARE(named<QTableView>(window, "drawHistoryTable")->model()->rowCount(), expected);
        QTest::keyClicks(named<QLineEdit>(window, "drawHistoryDrawToEntry"), "x");
        QCOMPARE(named<QLabel>(window, "drawHistoryStatusLabel")->text(),
                 QString("Showing %1 of 10000 draws. Draws read as whole numbers.").arg(expected));
        QCOMPARE(named<QTableView>(window, "numberSummaryTable")->model()->rowCount(), 44);
    }

    // A date the filter cannot read is named and its field marked until it reads again.
    void a_bad_date_is_named_in_the_hint_and_its_field_marked() {
        bv::shell::DrawHistoryWindow window(nullptr, large_history());
        QTest::keyClicks(named<QLineEdit>(window, "drawHistoryDateFromEntry"), "2025-13-40");
        QCOMPARE(named<QLabel>(window, "drawHistoryStatusLabel")->text(),
                 QString("Showing 10000 of 10000 draws. \"2025-13-40\" is not a "
                         "date; type it as yyyy-mm-dd, e.g. 2025-03-01."));
        QVERIFY(named<QLineEdit>(window, "drawHistoryDateFromEntry")->property("invalid").toBool());
        QVERIFY(!named<QLineEdit>(window, "drawHistoryDateToEntry")->property("invalid").toBool());
        named<QLineEdit>(window, "drawHistoryDateFromEntry")->clear();
        QTest::keyClicks(named<QLineEdit>(window, "drawHistoryDateFromEntry"), "2025-03-01");
        QVERIFY(!named<QLineEdit>(window, "drawHistoryDateFromEntry")->property("invalid").toBool());
        QVERIFY(!named<QLabel>(window, "drawHistoryStatusLabel")->text().contains("not a date"));
    }

    // Cells stay on one line and end in an ellipsis where the column is too narrow.
    void a_cut_cell_ends_in_an_ellipsis_and_the_summary_says_what_it_covers() {
        bv::shell::DrawHistoryWindow window(nullptr, large_history());
        for (auto* view : {named<QTableView>(window, "drawHistoryTable"),
                           named<QTableView>(window, "numberSummaryTable")}) {
            QVERIFY(!view->wordWrap());
            QCOMPARE(view->textElideMode(), Qt::ElideRight);
        }
        QVERIFY(named<QLabel>(window, "numberSummaryScopeLabel")->text().contains("covers every draw"));
    }

    // At its opening size the summary shows every column whole, the last-seen draw in
    // full; where a narrower pane must cut it, the tooltip keeps the whole text.
    void the_summary_opens_with_every_column_whole() {
        bv::shell::DrawHistoryWindow window(nullptr, large_history());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* view = named<QTableView>(window, "numberSummaryTable");
        const QHeaderView* header = view->horizontalHeader();
        QVERIFY(header->length() <= view->viewport()->width());
        QVERIFY(!view->horizontalScrollBar()->isVisible());
        const int last_seen = bv::shell::NumberSummaryModel::LAST_SEEN_COLUMN;
        QVERIFY(header->sectionSize(last_seen) >=
                static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(last_seen));
        const QModelIndex cell = view->model()->index(0, last_seen);
        QCOMPARE(cell.data(Qt::ToolTipRole), cell.data(Qt::DisplayRole));
    }

    void the_import_action_reports_its_summary_and_every_rejected_row() {
        bv::test::ScopedWorkspace workspace;
        std::filesystem::create_directories(workspace.root() / "data");
        std::filesystem::copy_file(std::filesystem::path(BV_SOURCE_DIR) / "data" / "Powerball.xlsx",
                                   workspace.root() / "data" / "Powerball.xlsx");
        const auto file = workspace.root() / "draws.csv";
        bv::test::write_text_file(file,
                                  "1590,2026-11-05,1 2 3 4 5 6 7,8\n1591,2026-11-12,1 2 3 4 5 6 7,21\n");
        bv::test::FakeDialogs dialogs;
        QWidget parent;
        QCOMPARE(bv::shell::import_history_action(&parent, dialogs, "Powerball"), QString());
        QVERIFY(dialogs.shown.empty());

        dialogs.open_answer = QString::fromStdString(file.string());
        const QString status = bv::shell::import_history_action(&parent, dialogs, "Powerball");
        QCOMPARE(status, QString("Powerball: 1 added, 0 already present, 0 conflicts, 1 rejected."));
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
        QCOMPARE(dialogs.shown[0].kind, QString("info"));
        QCOMPARE(dialogs.shown[0].text, status + "\nRejected, line 2: Powerball 21 is outside 1 to 20");
        QCOMPARE(bv::load_game_draw_records(bv::current_workspace(), "Powerball").draws.size(),
                 std::size_t(447));
    }

    // A progress dialog is gone before the box of its result: it neither stays over the box
    // nor shows itself again once its minimum duration has passed.
    void no_progress_dialog_shows_over_the_box_of_its_result() {
        bv::test::AppHarness h;
        auto dialogs = std::make_shared<ReadingDialogs>();
        h.dialogs = dialogs;
        ScopedResultsService offline("http://127.0.0.1:9");
        bv::shell::App& app = h.start();
        bv::test::choose_option(named<QComboBox>(app, "gameMenu"), "Powerball");
        const auto file = h.workspace.root() / "draws.csv";
        bv::test::write_text_file(file, "1590,2026-11-05,1 2 3 4 5 6 7,8\n1591,2026-11-12,1 2 3,8\n");
        dialogs->open_answer = QString::fromStdString(file.string());
        bv::test::click(named<QPushButton>(app, "importHistoryButton"));
        QTRY_COMPARE(dialogs->texts("info").size(), 1);

        bv::test::click(named<QPushButton>(app, "fillMissingDrawsButton"));
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->texts("error").size(), 1, 30000);
        QCOMPARE(dialogs->progress_over_boxes, QStringList());
    }

    void the_sidebar_opens_one_history_window_that_follows_the_game() {
        bv::test::AppHarness h;
        bv::shell::App& app = h.start();
        bv::test::click(named<QPushButton>(app, "drawHistoryButton"));
        QPointer<bv::shell::DrawHistoryWindow> window = app.history_window();
        QVERIFY(window);
        QCOMPARE(named<QLabel>(*window, "drawHistoryTitleLabel")->text(),
                 QString("Saturday Lotto Draw History"));
        QCOMPARE(named<bv::shell::DrawHistoryModel>(*window, "drawHistoryModel")->rowCount(), 1552);
        bv::test::choose_option(named<QComboBox>(app, "gameMenu"), "Powerball");
        QCOMPARE(named<QLabel>(*window, "drawHistoryTitleLabel")->text(), QString("Powerball Draw History"));
        QCOMPARE(named<bv::shell::DrawHistoryModel>(*window, "drawHistoryModel")->rowCount(), 446);
        bv::test::click(named<QPushButton>(app, "drawHistoryButton"));
        QCOMPARE(app.history_window(), window.data());
        QCOMPARE(app.findChildren<bv::shell::DrawHistoryWindow*>().size(), 1);
    }

    // An import through the window: the status line reports it, and the open history
    // window and the charts of the run on show are drawn from the grown workbook.
    void an_import_reloads_the_history_window_and_the_charts() {
        bv::test::AppHarness h;
        bv::shell::App& app = h.start();
        bv::test::choose_option(named<QComboBox>(app, "gameMenu"), "Powerball");
        bv::test::click(named<QPushButton>(app, "generateButton"));
        bv::test::click(named<QPushButton>(app, "drawHistoryButton"));
        const std::size_t draws_before = app.run_session().analytics_context.historical_draws.size();
        const auto results_before = app.run_session().last_results;
        const auto file = h.workspace.root() / "draws.csv";
        bv::test::write_text_file(file, "1590,2026-11-05,1 2 3 4 5 6 7,8\n1591,2026-11-12,2 3 4 5 6 7 8,9\n");
        h.dialogs->open_answer = QString::fromStdString(file.string());
        bv::test::click(named<QPushButton>(app, "importHistoryButton"));
        QCOMPARE(named<QLabel>(app, "statusLabel")->text(),
                 QString("Powerball: 2 added, 0 already present, 0 conflicts, 0 rejected."));
        QCOMPARE(named<bv::shell::DrawHistoryModel>(*app.history_window(), "drawHistoryModel")->rowCount(),
                 448);
        QCOMPARE(app.run_session().analytics_context.historical_draws.size(), draws_before + 2);
        QCOMPARE(app.run_session().analytics_context.historical_draws.back(),
                 (bv::Numbers{2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(app.run_session().last_results.size(), results_before.size());
        QCOMPARE(app.run_session().last_results[0].numbers, results_before[0].numbers);
    }

    // Holes left by an import: the window names them and offers to fill them, and its
    // button fills exactly those from the results service.
    void the_window_says_the_history_has_gaps_and_fills_them() {
        bv::test::LocalHttpServer server;
        const std::string range_path{bv::DRAW_RANGE_API_PATH};
        server.answer(
            "POST", "/sales/vmax/web/data/lotto/latestresults",
            bv::test::json_answer(
                bv::Json::object({{"Success", true}, {"DrawResults", {powerball_draw(1594)}}}).dump()));
        server.answer("POST", range_path, draws_answer(1590, 1593));
        ScopedResultsService service(server.url());
        bv::test::AppHarness h;
        bv::shell::App& app = h.start();
        bv::test::choose_option(named<QComboBox>(app, "gameMenu"), "Powerball");
        bv::test::click(named<QPushButton>(app, "drawHistoryButton"));
        auto* gaps = named<QLabel>(app, "drawHistoryGapsLabel");
        auto* fill = named<QPushButton>(app, "drawHistoryFillGapsButton");
        QVERIFY(!gaps->isVisible());
        QVERIFY(!fill->isVisible());

        const auto file = h.workspace.root() / "skips.csv";
        bv::test::write_text_file(file, "1591,2026-11-12,1 2 3 4 5 6 7,8\n1594,2026-12-03,2 3 4 5 6 7 8,9\n");
        h.dialogs->open_answer = QString::fromStdString(file.string());
        bv::test::click(named<QPushButton>(app, "importHistoryButton"));
        QVERIFY(gaps->isVisible());
        QCOMPARE(gaps->text(),
                 QString("This history has gaps: 3 draws are missing (1590, 1592 to 1593). Fill them "
                         "from the results service?"));
        QVERIFY(fill->isVisible());

        bv::test::click(fill);
        constexpr int WAIT_MS = 60000;
        QTRY_COMPARE_WITH_TIMEOUT(h.dialogs->texts("info").size(), 2, WAIT_MS);
        QCOMPARE(h.dialogs->texts("info").back(),
                 QString("Powerball: 3 draws added of 3 missing from draws 1144 to 1594 (1 of 1 batch)."));
        QCOMPARE(bv::Json::parse(server.requests(range_path).front().body)["MinDrawNo"].get<int>(), 1590);
        QTRY_VERIFY_WITH_TIMEOUT(!gaps->isVisible(), WAIT_MS);
        QCOMPARE(named<bv::shell::DrawHistoryModel>(*app.history_window(), "drawHistoryModel")->rowCount(),
                 446 + 5);
    }

    // The backfill runs off the GUI thread: while the service holds the first batch the
    // window keeps drawing its progress, and Cancel stops it after that batch. A second
    // click resumes after the saved draws and fills the rest; the history window follows.
    void a_backfill_from_the_window_can_be_cancelled_and_resumed() {
        // Late enough for draw 1700 to have been drawn.
        bv::test::FakeClock clock{std::chrono::sys_days{std::chrono::year{2029} / 1 / 1}};
        bv::test::LocalHttpServer server;
        const std::string range_path{bv::DRAW_RANGE_API_PATH};
        server.answer(
            "POST", "/sales/vmax/web/data/lotto/latestresults",
            bv::test::json_answer(
                bv::Json::object({{"Success", true}, {"DrawResults", {powerball_draw(1700)}}}).dump()));
        server.answer_in_turn("POST", range_path,
                              {draws_answer(1590, 1639), draws_answer(1640, 1689), draws_answer(1690, 1700)});
        ScopedResultsService service(server.url());
        bv::test::AppHarness h;
        bv::shell::App& app = h.start();
        bv::test::choose_option(named<QComboBox>(app, "gameMenu"), "Powerball");
        bv::test::click(named<QPushButton>(app, "drawHistoryButton"));

        server.hold(range_path);
        bv::test::click(named<QPushButton>(app, "fillMissingDrawsButton"));
        // A busy machine may take its time over the requests and the saves; nothing here races a clock.
        constexpr int WAIT_MS = 60000;
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(range_path).size(), std::size_t(1), WAIT_MS);
        auto* progress = app.findChild<QProgressDialog*>("fillMissingDrawsProgress");
        QVERIFY(progress);
        QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), WAIT_MS);
        // A second click while it runs starts nothing new.
        bv::test::click(named<QPushButton>(app, "fillMissingDrawsButton"));
        QCOMPARE(app.findChildren<QProgressDialog*>("fillMissingDrawsProgress").size(), 1);
        bv::test::click(bv::test::buttons_with_text(progress, "Cancel").front());
        // The batch in flight still ends: the dialog says so rather than vanishing.
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->labelText(), QString("Cancelling..."));
        server.release(range_path);
        QTRY_COMPARE_WITH_TIMEOUT(h.dialogs->texts("info").size(), 1, WAIT_MS);
        QCOMPARE(
            h.dialogs->texts("info").front(),
            QString(
                "Powerball: 50 draws added of 111 missing from draws 1144 to 1700 (1 of 3 batches). Saved: "
                "draws 1590 to 1639. Stopped before the next batch; run it again to resume."));
        QCOMPARE(named<QLabel>(app, "statusLabel")->text(), h.dialogs->texts("info").front());
        QCOMPARE(server.requests(range_path).size(), std::size_t(1));
        QCOMPARE(named<bv::shell::DrawHistoryModel>(*app.history_window(), "drawHistoryModel")->rowCount(),
                 496);
        QTRY_VERIFY_WITH_TIMEOUT(!app.findChild<QProgressDialog*>("fillMissingDrawsProgress"), WAIT_MS);

        bv::test::click(named<QPushButton>(app, "fillMissingDrawsButton"));
        QTRY_COMPARE_WITH_TIMEOUT(h.dialogs->texts("info").size(), 2, WAIT_MS);
        QCOMPARE(
            h.dialogs->texts("info").back(),
            QString("Powerball: 61 draws added of 61 missing from draws 1144 to 1700 (2 of 2 batches)."));
        QCOMPARE(named<bv::shell::DrawHistoryModel>(*app.history_window(), "drawHistoryModel")->rowCount(),
                 557);
        const auto history = bv::load_game_draw_records(bv::current_workspace(), "Powerball").draws;
        QCOMPARE(*history.back().draw_number, std::int64_t(1700));
        QVERIFY(h.dialogs->texts("error").isEmpty());
    }
};

QTEST_MAIN(DrawHistoryTest)
#include "draw_history_test.moc"
