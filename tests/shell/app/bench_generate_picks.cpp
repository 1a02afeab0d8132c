// Time from the "Generate Picks" click to the cards and the active chart on screen, with
// 20 lines and 20 System 18 games of Saturday Lotto, over a 10,000-draw workbook and over
// the shipped workbook, and to the end of the click with its run-log write. The figures
// are printed with their targets; only a release build is expected to meet them.
#include <algorithm>
#include <filesystem>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "common/workspace.h"
#include "shell/app/app.h"
#include "shell/panels/chart_tabs.h"
#include "shell/panels/results_area.h"
#include "shell/widgets/chart_canvas.h"
#include "shell/widgets/result_card.h"
#include "shell_test_support.h"
#include "workflows/generation_run.h"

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

// Notes the first paint of a result card and of a chart panel after it is armed: the
// moment both are on screen.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    void arm() { card_ms_ = chart_ms_ = -1; }
    qint64 both_ms() const { return card_ms_ < 0 || chart_ms_ < 0 ? -1 : std::max(card_ms_, chart_ms_); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        if (card_ms_ < 0 && qobject_cast<bv::shell::ResultCard*>(watched))
            card_ms_ = clock_.elapsed();
        if (chart_ms_ < 0 && watched->parent() && qobject_cast<bv::shell::PanelView*>(watched->parent()))
            chart_ms_ = clock_.elapsed();
        return false;
    }

private:
    const QElapsedTimer& clock_;
    qint64 card_ms_ = -1;
    qint64 chart_ms_ = -1;
};

qint64 median_of(std::vector<qint64> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The window's part of one run, step by step, for finding where the time goes.
void print_breakdown(bv::shell::App& app) {
    bv::GenerationChoices choices;
    choices.line_count = 20;
    choices.system_size = 18;
    choices.system_count = 20;
    QElapsedTimer core;
    core.start();
    auto run = bv::prepare_generation_run(bv::current_workspace(), choices);
    const auto prepare_ms = core.restart();
    bv::finish_generation_run(bv::current_workspace(), run);
    qInfo("  core: prepare %lld ms, run-log write %lld ms", prepare_ms, core.elapsed());
    QElapsedTimer part;
    part.start();
    {
        const bv::shell::ResultsArea::Rebuild rebuild(*named<bv::shell::ResultsArea>(app, "resultsScroll"));
        app.render_report(run.report);
    }
    QApplication::processEvents();
    const auto cards_ms = part.restart();
    app.install_analytics_context(*run.report.analytics_context);
    QApplication::processEvents();
    const auto chart_ms = part.restart();
    app.repaint();
    qInfo("  window: cards %lld ms, chart %lld ms, paint %lld ms", cards_ms, chart_ms, part.elapsed());
}

// Clicks "Generate Picks" ROUNDS times; prints the medians of all but the first click.
void measure_clicks(const char* workbook, qint64 target_ms) {
    bv::test::InstantFetch fetch;
    auto app = bv::test::make_test_app(std::make_shared<bv::test::FakeDialogs>(), fetch.function());
    app->live_data().live_game_cache["Saturday Lotto"] = bv::test::sample_official_record("Saturday Lotto");
    app->show();
    bv::test::choose_option(named<QComboBox>(*app, "linesMenu"), "20");
    bv::test::choose_option(named<QComboBox>(*app, "systemsMenu"), "18");
    bv::test::choose_option(named<QComboBox>(*app, "systemGameCountMenu"), "20");
    QTest::qWait(200);

    std::vector<qint64> on_screen;
    std::vector<qint64> whole;
    QElapsedTimer timer;
    FirstPaint painted(timer);
    for (int round = 0; round < ROUNDS; ++round) {
        painted.arm();
        timer.start();
        QTest::mouseClick(named<QPushButton>(*app, "generateButton"), Qt::LeftButton);
        QApplication::processEvents();
        app->repaint();
        whole.push_back(timer.elapsed());
        QVERIFY(painted.both_ms() >= 0);
        on_screen.push_back(painted.both_ms());
        QCOMPARE(app->run_session().last_results.size(), std::size_t{40});
        QVERIFY(named<bv::shell::ChartTabs>(*app, "chartTabs")
                    ->chart_tab_frame("Overview")
                    ->findChild<bv::shell::FigureCanvas*>());
        QTest::qWait(50);
    }
    QCOMPARE(app->run_session().last_run_dna->profiles.size(), std::size_t{40});
    QVERIFY(!named<QLabel>(*app, "statusLabel")->text().contains("fallback"));
    print_breakdown(*app);
    // The first click warms caches and builds the widgets the others reuse.
    on_screen.erase(on_screen.begin());
    whole.erase(whole.begin());
    const qint64 median = median_of(on_screen);
    qInfo(
        "Generate Picks click to cards and active chart, %s: median %lld ms (min %lld, max %lld) over %zu "
        "rounds; target < %lld ms%s",
        workbook, median, *std::min_element(on_screen.begin(), on_screen.end()),
        *std::max_element(on_screen.begin(), on_screen.end()), on_screen.size(), target_ms,
        median < target_ms ? "" : " (missed)");
    qInfo("Generate Picks click to its end with the run-log write, %s: median %lld ms", workbook,
          median_of(whole));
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
