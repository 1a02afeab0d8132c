// Time from the "Generate Picks" click to the cards and the active chart on screen, with
// 20 lines and 20 System 18 games of Saturday Lotto, over a 10,000-draw workbook and over
// the shipped workbook. The figures are printed with their targets; only a release build
// is expected to meet them.
#include <algorithm>
#include <filesystem>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "common/workspace.h"
#include "shell/app/app.h"
#include "shell/panels/chart_tabs.h"
#include "shell/panels/results_area.h"
#include "shell/widgets/chart_canvas.h"
#include "shell_test_support.h"
#include "workflows/generation_run.h"
#include "workflows/run_insights.h"

using bv::test::named;

namespace {

constexpr int ROUNDS = 12;

// Writes a 10,000-draw Saturday Lotto workbook over the working copy.
bool write_large_workbook(const bv::test::ShellWorkspace& workspace) {
    const auto script = workspace.root() / "make_workbook.py";
    bv::test::write_text_file(script,
                              "import random, sys, openpyxl\n"
                              "random.seed(7)\n"
                              "wb = openpyxl.Workbook()\n"
                              "ws = wb.active\n"
                              "ws.append(['Draw#', 'Date', 'Winning Numbers', 'Supplementary'])\n"
                              "for i in range(10000):\n"
                              "    line = sorted(random.sample(range(1, 46), 8))\n"
                              "    ws.append([i + 1, 'Sat, 1 Mar 2025', ','.join(map(str, line[:6])),\n"
                              "               ','.join(map(str, line[6:]))])\n"
                              "wb.save(sys.argv[1])\n");
    const auto workbook = workspace.root() / "data" / "Saturday.xlsx";
    const auto made = bv::test::run_process(std::string(BV_PYTHON3) + " '" + script.string() + "' '" +
                                            workbook.string() + "'");
    if (made.exit_code != 0)
        qWarning("%s", made.err.c_str());
    return made.exit_code == 0;
}

// The window's part of one run, step by step, for finding where the time goes.
void print_breakdown(bv::shell::App& app) {
    bv::GenerationChoices choices;
    choices.line_count = 20;
    choices.system_size = 18;
    choices.system_count = 20;
    QElapsedTimer core;
    core.start();
    auto run = bv::compute_generation_run(bv::current_workspace(), choices);
    const auto compute_ms = core.elapsed();
    bv::add_run_insights(run.report, *run.inputs);
    const auto insights_ms = core.elapsed() - compute_ms;
    bv::finish_generation_run(bv::current_workspace(), run);
    qInfo("  core: compute %lld ms, insights %lld ms, finish %lld ms", compute_ms, insights_ms,
          core.elapsed() - compute_ms - insights_ms);
    QElapsedTimer part;
    part.start();
    named<bv::shell::ResultsArea>(app, "resultsScroll")->clear();
    QApplication::processEvents();
    const auto clear_ms = part.restart();
    app.render_report(run.report);
    QApplication::processEvents();
    const auto cards_ms = part.restart();
    app.install_analytics_context(*run.report.analytics_context);
    QApplication::processEvents();
    const auto chart_ms = part.restart();
    app.repaint();
    qInfo("  window: clear %lld ms, cards %lld ms, chart %lld ms, paint %lld ms", clear_ms, cards_ms,
          chart_ms, part.elapsed());
}

// Clicks "Generate Picks" ROUNDS times; prints the median of all but the first click.
void measure_clicks(const char* workbook, qint64 target_ms) {
    bv::test::InstantFetch fetch;
    auto app = bv::test::make_test_app(std::make_shared<bv::test::FakeDialogs>(), fetch.function());
    app->live_data().live_game_cache["Saturday Lotto"] = bv::test::sample_official_record("Saturday Lotto");
    app->show();
    bv::test::choose_option(named<QComboBox>(*app, "linesMenu"), "20");
    bv::test::choose_option(named<QComboBox>(*app, "systemsMenu"), "18");
    bv::test::choose_option(named<QComboBox>(*app, "systemGameCountMenu"), "20");
    QTest::qWait(200);

    std::vector<qint64> times;
    for (int round = 0; round < ROUNDS; ++round) {
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(named<QPushButton>(*app, "generateButton"), Qt::LeftButton);
        QApplication::processEvents();
        app->repaint();
        times.push_back(timer.elapsed());
        QCOMPARE(app->run_session().last_results.size(), std::size_t{40});
        QVERIFY(named<bv::shell::ChartTabs>(*app, "chartTabs")
                    ->chart_tab_frame("Overview")
                    ->findChild<bv::shell::FigureCanvas*>());
        QTest::qWait(50);
    }
    QCOMPARE(app->run_session().last_run_dna->profiles.size(), std::size_t{40});
    QVERIFY(!named<QLabel>(*app, "statusLabel")->text().contains("fallback"));
    print_breakdown(*app);
    times.erase(times.begin());  // the first click warms caches
    std::sort(times.begin(), times.end());
    const qint64 median = times[times.size() / 2];
    qInfo(
        "Generate Picks click to cards and active chart, %s: median %lld ms (min %lld, max %lld) over %zu "
        "rounds; target < %lld ms%s",
        workbook, median, times.front(), times.back(), times.size(), target_ms,
        median < target_ms ? "" : " (missed)");
}

}  // namespace

class GeneratePicksBench : public QObject {
    Q_OBJECT
private slots:
    void ten_thousand_row_workbook() {
        bv::test::ShellWorkspace workspace;
        QVERIFY(write_large_workbook(workspace));
        measure_clicks("10,000-row workbook", 50);
    }
    void shipped_saturday_lotto_workbook() {
        bv::test::ShellWorkspace workspace;
        measure_clicks("shipped Saturday Lotto workbook", 25);
    }
};

BV_SHELL_TEST_MAIN(GeneratePicksBench)
#include "bench_generate_picks.moc"
