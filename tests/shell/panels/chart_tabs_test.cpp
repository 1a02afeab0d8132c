// The chart tab view: lazy drawing found by the 120 ms poll (run on the fake clock), once
// per context, and each figure drawn as panels of Qt charts.
#include <chrono>
#include <memory>

#include <QApplication>
#include <QFontMetricsF>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QBarLegendMarker>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>

#include "engine/game_rules.h"
#include "fake_timers.h"
#include "insights/analytics.h"
#include "shell/app/app.h"
#include "shell/panels/chart_tabs.h"
#include "shell/widgets/chart_canvas.h"
#include "shell_test_support.h"

using bv::shell::App;
using bv::shell::FigureCanvas;
using bv::shell::PanelView;
using bv::test::named;

namespace {

// Taken from the view's own constant, so advancing by it stays one poll long if the interval
// changes.
constexpr std::chrono::milliseconds POLL{bv::shell::CHART_TAB_POLL_MS};

// Returns null while the tab has no canvas, which the tests use as the sign that it is not drawn.
// The empty name matches any object name, and only direct children count, so a canvas nested
// deeper in the frame would not be found.
FigureCanvas* canvas_of(App& app, const std::string& tab) {
    return named<bv::shell::ChartTabs>(app, "chartTabs")
        ->chart_tab_frame(tab)
        ->findChild<FigureCanvas*>(QString(), Qt::FindDirectChildrenOnly);
}

// Selects by visible label and leaves the clock alone, so a test can look at the tab before the
// poll draws it. A label that matches no tab changes nothing and raises no error here.
void select_tab(App& app, const QString& name) {
    for (int i = 0; i < named<bv::shell::ChartTabs>(app, "chartTabs")->count(); ++i) {
        if (named<bv::shell::ChartTabs>(app, "chartTabs")->tabText(i) == name)
            named<bv::shell::ChartTabs>(app, "chartTabs")->setCurrentIndex(i);
    }
}

}  // namespace

// Each test gets its own workspace, fake clock and app. Timed work moves only when a test advances
// the clock, so the state between choosing a tab and drawing it can be checked exactly. Some tests
// go through the app and its tabs, while others call draw_figure or build a PanelView directly to
// control the figure and its size.
class ChartTabsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void before_a_run_every_tab_shows_the_placeholder_once_selected();
    void a_tab_is_drawn_once_per_context_and_a_new_run_redraws_only_the_active_tab();
    void each_figure_is_drawn_as_its_panels_data();
    void each_figure_is_drawn_as_its_panels();
    void a_redrawn_figure_rebuilds_only_its_changed_panels();
    void heatmap_cells_follow_the_ylorrd_map();
    void frequency_legend_names_every_bar_colour_and_fits_them();
    void frequency_legend_stays_off_the_plot_data();
    void frequency_legend_stays_off_the_plot();
    void a_panel_too_short_for_its_axis_title_goes_without_it();

private:
    // Chooses the tab as a user clicks it and lets one poll go by, which draws it.
    void show_tab(const QString& name);

    // Members are destroyed in reverse order of declaration, so the app goes before the fetch, the
    // timers and the workspace even if cleanup() stops early.
    std::unique_ptr<bv::test::ShellWorkspace> workspace_;
    std::unique_ptr<bv::test::FakeTimers> timers_;
    bv::test::InstantFetch fetch_;
    std::unique_ptr<App> app_;
};

void ChartTabsTest::init() {
    QTest::failOnWarning(QRegularExpression(".*"));
    workspace_ = std::make_unique<bv::test::ShellWorkspace>();
    // The fake clock has to be in place before the app is built, so that the chart poll runs on
    // it.
    timers_ = std::make_unique<bv::test::FakeTimers>();
    fetch_ = bv::test::InstantFetch{};
    app_ = bv::test::make_test_app(std::make_shared<bv::test::FakeDialogs>(), fetch_.function());
}

void ChartTabsTest::cleanup() {
    // Teardown reverses init(): the app goes while its clock and workspace still exist, and the
    // workers must have ended before either is released.
    app_.reset();
    QVERIFY(bv::test::workers_have_ended());
    timers_.reset();
    workspace_.reset();
}

void ChartTabsTest::show_tab(const QString& name) {
    // The tab is chosen before the clock moves because the poll draws whichever tab is current
    // when it fires.
    select_tab(*app_, name);
    timers_->advance(POLL);
}

void ChartTabsTest::before_a_run_every_tab_shows_the_placeholder_once_selected() {
    App& app = *app_;
    // The clock has not moved yet, so the Overview tab has its canvas from the start, while the
    // others wait for their first selection.
    QVERIFY(canvas_of(app, "Overview"));
    QVERIFY(!canvas_of(app, "Heatmap"));
    for (const char* tab : {"Frequency", "Hot/Cold", "Heatmap", "Overdue", "Trend"}) {
        select_tab(app, tab);
        // Selecting alone must not draw; the canvas appears only after the advance below.
        QVERIFY(!canvas_of(app, tab));
        timers_->advance(POLL);
        QVERIFY(canvas_of(app, tab));
        const auto& figure = canvas_of(app, tab)->figure();
        QCOMPARE(figure.panels.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(figure.panels[0].centered_text.value_or("")),
                 QString("Generate a run to populate analytics."));
    }
}

void ChartTabsTest::a_tab_is_drawn_once_per_context_and_a_new_run_redraws_only_the_active_tab() {
    App& app = *app_;
    timers_->advance(POLL);
    app.run();
    // A QPointer turns null when its canvas is deleted, so the later comparisons fail if the tab
    // was given a new canvas in between.
    QPointer<FigureCanvas> overview = canvas_of(app, "Overview");
    QVERIFY(overview);
    // Four panels instead of the placeholder's one show that the run has reached the tab. The
    // clock was not advanced after run(), so the active tab is redrawn by the run itself and not
    // by the poll.
    QCOMPARE(overview->figure().panels.size(), std::size_t{4});
    QCOMPARE(named<bv::shell::ChartTabs>(app, "chartTabs")->rendered_chart_tabs(),
             std::set<std::string>{"Overview"});

    show_tab("Trend");
    QPointer<FigureCanvas> trend = canvas_of(app, "Trend");
    QVERIFY(trend);
    // Going back to a tab already drawn for this context, with a poll passing each time, must
    // leave its canvas in place.
    show_tab("Overview");
    QCOMPARE(canvas_of(app, "Overview"), overview.data());
    show_tab("Trend");
    QCOMPARE(canvas_of(app, "Trend"), trend.data());
    QCOMPARE(named<bv::shell::ChartTabs>(app, "chartTabs")->rendered_chart_tabs(),
             (std::set<std::string>{"Overview", "Trend"}));

    // Trend is active now, so the drawn set shrinks from Overview and Trend to Trend alone.
    // Overview loses its canvas and gets a new one only when it is selected again and a poll
    // passes.
    app.run();
    QCOMPARE(named<bv::shell::ChartTabs>(app, "chartTabs")->rendered_chart_tabs(),
             std::set<std::string>{"Trend"});
    // The active tab shows the new run in the canvas it had.
    QCOMPARE(canvas_of(app, "Trend"), trend.data());
    // Building the figure again from the session's context proves that the kept canvas holds the
    // new run's data and not the previous figure.
    QVERIFY(trend->figure().panels ==
            bv::analytics_tab_figure("Trend", &app.run_session().analytics_context).figure.panels);
    QVERIFY(!canvas_of(app, "Overview"));
    show_tab("Overview");
    QVERIFY(canvas_of(app, "Overview"));
    QCOMPARE(named<bv::shell::ChartTabs>(app, "chartTabs")->rendered_chart_tabs(),
             (std::set<std::string>{"Overview", "Trend"}));
}

// Qt Test pairs this table with the test of the same name without `_data`. The titles are listed
// in panel order, since the test compares them as an ordered list.
void ChartTabsTest::each_figure_is_drawn_as_its_panels_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("overview") << "Overview"
                              << QStringList{"Historical Even / Odd", "Historical Range Spread",
                                             "Current Run Scores", "Recent Draw Sum Trend"};
    QTest::newRow("frequency") << "Frequency" << QStringList{"Number Frequency"};
    QTest::newRow("hot and cold") << "Hot/Cold" << QStringList{"Hot Numbers", "Cold Numbers"};
    QTest::newRow("heatmap") << "Heatmap" << QStringList{"Recent Draw Heatmap"};
    QTest::newRow("overdue") << "Overdue" << QStringList{"Most Overdue Numbers"};
    QTest::newRow("trend") << "Trend" << QStringList{"Recent Draw Sums", "Odd Numbers Per Draw"};
}

void ChartTabsTest::each_figure_is_drawn_as_its_panels() {
    QFETCH(QString, tab);
    QFETCH(QStringList, titles);
    App& app = *app_;
    // isVisible() is true only when the parents are shown too, so the app window has to be shown
    // before the panels are checked.
    app.show();
    app.run();
    show_tab(tab);
    QVERIFY(canvas_of(app, tab.toStdString()));
    QStringList drawn;
    const auto views = canvas_of(app, tab.toStdString())->findChildren<PanelView*>();
    for (auto* view : views) {
        drawn << view->chart()->title();
        // Only a panel that carries series must have some in its chart; one without them is
        // checked by title, visibility and size alone.
        if (!view->panel().series.empty())
            QVERIFY(!view->chart()->series().isEmpty());
        QVERIFY(view->isVisible());
        // A lower bound on the size catches panels that exist but were squeezed to almost nothing
        // by the layout.
        QVERIFY(view->width() > 100 && view->height() > 80);
    }
    QCOMPARE(drawn, titles);
}

void ChartTabsTest::a_redrawn_figure_rebuilds_only_its_changed_panels() {
    // Equal arguments give equal panels, because everything but the column, values and title is
    // fixed. Each redraw below therefore differs from the first figure only where the test says
    // so.
    const auto bar_panel = [](int column, std::vector<double> values, std::string title = "Scores") {
        bv::ChartPanel panel;
        panel.column = column;
        panel.title = std::move(title);
        panel.y_axis.label = "Score";
        panel.x_axis.ticks = std::vector<bv::ChartTick>{{0, "1"}, {1, "2"}, {2, "3"}};
        bv::BarSeries bars;
        bars.positions = {0, 1, 2};
        bars.values = std::move(values);
        bars.colors = {bv::CHART_GREEN, bv::CHART_GOLD, bv::CHART_GREEN};
        panel.series.emplace_back(std::move(bars));
        return panel;
    };
    bv::ChartFigure first;
    first.columns = 3;
    first.panels = {bar_panel(0, {1, 2, 3}), bar_panel(1, {4, 5, 6}), bar_panel(2, {1, 1, 1})};
    // The frame sits in a window without a layout, which would pass the panels'
    // minimum sizes on to the platform window.
    QWidget window;
    window.resize(900, 300);
    QWidget frame(&window);
    frame.setGeometry(window.rect());
    window.show();
    FigureCanvas* canvas = bv::shell::draw_figure(&frame, first);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto before = canvas->findChildren<PanelView*>();
    QCOMPARE(before.size(), 3);
    // Copied now because the third view is replaced below; after that, its old pointer is compared
    // but never dereferenced.
    const QRect third_place = before[2]->geometry();

    // The same panel; new values, far past the old axis range; a new title.
    bv::ChartFigure second = first;
    // Panel 0 stays equal and panel 1 changes only its values, from 4, 5, 6 to 70, 0, 90, so both
    // keep their views. Panel 2 keeps its values but changes its title, which calls for a new
    // view.
    second.panels[1] = bar_panel(1, {70, 0, 90});
    second.panels[2] = bar_panel(2, {1, 1, 1}, "Other");
    QCOMPARE(bv::shell::draw_figure(&frame, second), canvas);
    const auto after = canvas->findChildren<PanelView*>();
    // Still three, with no events processed since the redraw, so the replaced view has already
    // left the canvas. For the same reason the new view must be visible and in its place as soon
    // as draw_figure returns.
    QCOMPARE(after.size(), 3);
    QCOMPARE(after[0], before[0]);
    QCOMPARE(after[1], before[1]);
    QVERIFY(after[2] != before[2]);
    QVERIFY(after[2]->isVisible());
    QCOMPARE(after[2]->geometry(), third_place);
    QCOMPARE(after[2]->chart()->title(), QString("Other"));
    QVERIFY(canvas->figure().panels == second.panels);

    // The panel updated in place paints as one built for its new values.
    QApplication::processEvents();
    QWidget holder;
    holder.resize(after[1]->size());
    auto* fresh = new PanelView(second.panels[1], &holder);
    // The reference view stands outside the canvas, so it borrows both brushes and the size of the
    // updated one. Otherwise the images could differ for reasons unrelated to the values.
    fresh->setBackgroundBrush(after[1]->backgroundBrush());
    fresh->chart()->setBackgroundBrush(after[1]->chart()->backgroundBrush());
    fresh->setGeometry(QRect(QPoint(0, 0), after[1]->size()));
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));
    QApplication::processEvents();
    // Converting both grabs to one format without alpha leaves only the painted colours to
    // compare.
    const auto pixels = [](QWidget* view) {
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // An axis still scaled for 4 to 6 would paint differently from one built for 0 to 90, so this
    // catches a range or label left behind by the update.
    QCOMPARE(pixels(after[1]), pixels(fresh));

    // Another grid is a new canvas.
    bv::ChartFigure single;
    single.panels = {bar_panel(0, {1, 2, 3})};
    QPointer<FigureCanvas> old = canvas;
    FigureCanvas* replaced = bv::shell::draw_figure(&frame, single);
    // The pointer is null without an event loop turn, so the old canvas is deleted at once. The
    // frame never holds two canvases, as the last check confirms.
    QVERIFY(!old);
    QCOMPARE(replaced->findChildren<PanelView*>().size(), 1);
    QCOMPARE(frame.findChildren<FigureCanvas*>().size(), 1);
}

void ChartTabsTest::heatmap_cells_follow_the_ylorrd_map() {
    bv::CellImage cells;
    // Each inner list is one image row, so two rows of three cells make an image 3 wide and 2
    // high. pixelColor takes x first: (1, 0) is the second cell of the first row, a 1, and gets
    // the dark end of the map.
    cells.rows = {{0, 1, 0}, {1, 0, 1}};
    const QImage image = bv::shell::cell_image_to_qimage(cells);
    QCOMPARE(image.size(), QSize(3, 2));
    QCOMPARE(image.pixelColor(0, 0), QColor("#ffffcc"));
    QCOMPARE(image.pixelColor(1, 0), QColor("#800026"));
    QCOMPARE(image.pixelColor(0, 1), QColor("#800026"));
    // The midpoint is checked on its own, since the cells above reach only the two ends of the
    // map.
    QCOMPARE(bv::shell::ylorrd_color(0.5), QColor("#fd8d3c"));
}

void ChartTabsTest::frequency_legend_names_every_bar_colour_and_fits_them() {
    App& app = *app_;
    app.show();
    app.run();
    show_tab("Frequency");
    QVERIFY(canvas_of(app, "Frequency"));
    auto* view = canvas_of(app, "Frequency")->findChild<PanelView*>();
    QVERIFY(view);
    QLegend* legend = view->chart()->legend();
    QStringList labels;
    for (auto* marker : legend->markers()) {
        // Markers without a label are passed over, as they name nothing to the reader.
        if (!marker->label().isEmpty())
            labels << marker->label();
    }
    // Every bar colour is named: the hot and cold highlights as well as the rest.
    labels.sort();
    QCOMPARE(labels, (QStringList{"Cold", "Current run", "Historical", "Hot"}));
    // The historical swatch has the colour most bars carry, not that of the first bar
    // (a hot or cold highlight).
    for (auto* marker : legend->markers()) {
        // The cast gives null for markers of series that are not bars; those have no bar set to
        // count.
        auto* bars = qobject_cast<QBarLegendMarker*>(marker);
        if (!bars || marker->label() != "Historical")
            continue;
        // A slot holding 0 counts as having no bar in this set's colour: values of 0, 3, 0, 5
        // count as 2.
        const auto count_of = [](const QBarSet* set) {
            int count = 0;
            for (int slot = 0; slot < set->count(); ++slot)
                count += set->at(slot) != 0.0 ? 1 : 0;
            return count;
        };
        for (auto* other : bars->series()->barSets())
            QVERIFY(count_of(bars->barset()) >= count_of(other));
    }
    // The floating box is sized on the first layout, before the chart is on screen.
    const QFontMetricsF metrics(legend->font());
    QTRY_VERIFY(legend->geometry().width() > metrics.horizontalAdvance("Current run"));
    // Four labels are expected, so the box must be taller than four lines of text, and above it
    // must be wider than one of the longer labels.
    QVERIFY(legend->geometry().height() > 4 * metrics.height());
}

void ChartTabsTest::frequency_legend_stays_off_the_plot_data() {
    QTest::addColumn<QString>("game");
    QTest::addColumn<QSize>("size");
    for (auto game : bv::GAME_NAMES) {
        // The length is passed along with the data, so the name does not need a terminating null.
        const QString name = QString::fromUtf8(game.data(), static_cast<qsizetype>(game.size()));
        // The chart frame of the smallest window and of a maximised one at 1080 px.
        QTest::newRow(qPrintable(name + " small")) << name << QSize(560, 300);
        QTest::newRow(qPrintable(name + " large")) << name << QSize(1280, 640);
    }
}

// The tallest bars and the run's line sit at the top of the range, where a legend
// floating in the plot's corner would cover them.
void ChartTabsTest::frequency_legend_stays_off_the_plot() {
    QFETCH(QString, game);
    QFETCH(QSize, size);
    const int range = bv::game_rules(game.toStdString()).range;
    bv::AnalyticsContext context;
    context.max_number = range;
    context.has_data = true;
    for (int number = 1; number <= range; ++number) {
        // Only the six highest numbers get 30 hits, the rest 3. With a range of 45, that means 40
        // to 45 are tall, which puts the tallest bars at the right end of the plot.
        for (int hit = 0; hit < (number > range - 6 ? 30 : 3); ++hit)
            context.historical_numbers.push_back(number);
    }
    // The generated numbers are the four highest as well, so the run's series also reaches into
    // that corner.
    context.generated_numbers = {range, range - 1, range - 2, range - 3};
    app_->resize(1400, 800);
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
    // The frame is placed over the window's own content, outside its layout, so it keeps exactly
    // the size from the data row. As a local it is destroyed before the app that is its parent.
    QWidget frame(app_.get());
    frame.setGeometry(QRect(QPoint(0, 0), size));
    frame.show();
    frame.raise();
    FigureCanvas* canvas = bv::shell::draw_figure(&frame, bv::build_frequency_figure(context));
    auto* view = canvas->findChild<PanelView*>();
    QVERIFY(view);
    QChart* chart = view->chart();
    // The geometry comes from a later layout pass, so both rectangles are awaited before they are
    // read. They share the chart's coordinates and can be compared directly.
    QTRY_VERIFY(chart->plotArea().width() > 0);
    QTRY_VERIFY(chart->legend()->geometry().width() > 0);
    const QRectF legend = chart->legend()->geometry();
    const QRectF plot = chart->plotArea();
    QVERIFY2(!legend.intersects(plot), qPrintable(QString("legend %1,%2 %3x%4 over plot right %5 top %6")
                                                      .arg(legend.x())
                                                      .arg(legend.y())
                                                      .arg(legend.width())
                                                      .arg(legend.height())
                                                      .arg(plot.right())
                                                      .arg(plot.top())));
    // Clearing the plot is not enough: a legend pushed past the chart's edge would pass the check
    // above and still be cut off.
    QVERIFY(QRectF(QPointF(0, 0), chart->size()).contains(legend));
    QCOMPARE(legend.top(), plot.top());
    // The plot keeps most of the width.
    QVERIFY(plot.width() > 0.7 * chart->size().width());
}

BV_SHELL_TEST_MAIN(ChartTabsTest)
// Qt Charts would cut the title to "..."; the title comes back once the panel is tall enough.
void ChartTabsTest::a_panel_too_short_for_its_axis_title_goes_without_it() {
    bv::ChartPanel panel;
    panel.title = "Current Run Scores";
    panel.x_axis.label = "Line";
    panel.y_axis.label = "Score";
    bv::BarSeries bars;
    bars.positions = {1, 2};
    bars.values = {60, 40};
    bars.colors = {bv::CHART_GREEN, bv::CHART_GREEN};
    panel.series.emplace_back(std::move(bars));
    PanelView view(panel);
    // Reads the first axis in the given direction, so the panel must have one on each side; the
    // series added above gives the chart something to scale.
    const auto title_shown = [&view](Qt::Orientation orientation) {
        return view.chart()->axes(orientation).first()->isTitleVisible();
    };
    // At a height of 96 the bottom title has to give way, since it takes up height, while the
    // title of the vertical axis stays. The second size keeps the width at 211, so height alone
    // brings the bottom title back.
    view.resize(211, 96);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!title_shown(Qt::Horizontal));
    QVERIFY(title_shown(Qt::Vertical));
    view.resize(211, 276);
    QTRY_VERIFY(title_shown(Qt::Horizontal));
    // The text must be whole again, not merely visible, which rules out a shortened or emptied
    // title.
    QCOMPARE(view.chart()->axes(Qt::Horizontal).first()->titleText(), QString("Line"));
}

#include "chart_tabs_test.moc"
