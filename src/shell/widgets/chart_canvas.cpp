/*
 * Turns a described chart figure into Qt Charts widgets: a canvas with a grid of panel views,
 * whose cell images are painted by hand. draw_figure reuses a canvas with a matching grid;
 * show_figure then keeps equal panels, rewrites bar values in place where only those differ, and
 * rebuilds the rest. In a new panel the ranges are measured first, then the axes join the chart,
 * the series attach to them and label their legend entries, and last the legend and the centred
 * text follow the plot area. Canvas and views keep the description last shown, to compare the next
 * one with.
 */
#include "shell/widgets/chart_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsTextItem>
#include <QGridLayout>
#include <QLayout>
#include <QTextDocument>
#include <QTextOption>
#include <QtCharts/QBarLegendMarker>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include "shell/support/theme.h"

namespace bv::shell {
namespace {

constexpr int TICK_FONT_PX = 9;
constexpr int AXIS_TITLE_FONT_PX = 9;
constexpr int PANEL_TITLE_FONT_PX = 11;
constexpr double BAR_WIDTH = 0.8;
constexpr int MIN_AXIS_TITLE_PANEL_HEIGHT_PX = 140;  // below it Qt Charts cuts the title
constexpr int LEGEND_GAP_PX = 8;                     // between the plot area, the legend and the edge

QColor colour(const std::string& name, double opacity = 1.0) {
    QColor value(QString::fromStdString(name));
    value.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return value;
}

struct Range {
    // Starts inverted, so the first value taken sets both bounds and a range that took none reads
    // as empty. A NaN changes neither bound, since comparisons with it are false.
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    bool from_zero = false;  // bar values grow from a zero baseline
    bool empty() const { return low > high; }
    void take(double value) {
        low = std::min(low, value);
        high = std::max(high, value);
    }
};

// Data ranges of the two axes, widened the way a plotting library pads its views.
struct PanelRanges {
    Range x;
    Range y;
    bool x_is_category = false;  // bars sit on x: half a slot of room at both ends
    bool y_is_category = false;
    // Set by cell images alone, whose row 0 is at the top; the view reads it as the sign that a
    // panel holds one.
    bool y_reversed = false;
};

PanelRanges measure(const bv::ChartPanel& panel) {
    PanelRanges ranges;
    for (const auto& series : panel.series) {
        if (const auto* bars = std::get_if<bv::BarSeries>(&series)) {
            const bool vertical = bars->orientation == bv::BarOrientation::Vertical;
            Range& slot_count = vertical ? ranges.x : ranges.y;
            Range& values = vertical ? ranges.y : ranges.x;
            (vertical ? ranges.x_is_category : ranges.y_is_category) = true;
            for (double position : bars->positions)
                slot_count.take(position);
            // Zero belongs to the value range even when the bars all end far from it, so no bar
            // loses its foot.
            values.take(0.0);
            values.from_zero = true;
            for (double value : bars->values)
                values.take(value);
        } else if (const auto* line = std::get_if<bv::LineSeries>(&series)) {
            for (double x : line->x)
                ranges.x.take(x);
            for (double y : line->y)
                ranges.y.take(y);
        } else if (const auto* cells = std::get_if<bv::CellImage>(&series)) {
            const auto rows = static_cast<double>(cells->rows.size());
            const auto columns = static_cast<double>(cells->rows.empty() ? 0 : cells->rows.front().size());
            // Cell centres lie on whole numbers, so half a cell is added at both ends: 10 columns
            // span -0.5 to 9.5.
            ranges.x.take(-0.5);
            ranges.x.take(columns - 0.5);
            ranges.y.take(-0.5);
            ranges.y.take(rows - 0.5);
            ranges.y_reversed = true;
        }
    }
    return ranges;
}

// Gives the bounds the axis shows. Bar values from 0 to 50 give 0 to 53: 6% of the span above,
// nothing below the baseline. With a bar at -10 as well, the span is 60 and the range -13.6 to
// 53.6. A line from 10 to 20 gets 9.4 to 20.6.
std::pair<double, double> padded(const Range& range, bool category, bool exact) {
    if (range.empty())
        return {0.0, 1.0};
    if (exact)
        return {range.low, range.high};
    // Bars in slots 0 to 9 get -0.6 to 9.6: at BAR_WIDTH a bar reaches 0.4 to each side of its
    // slot, which leaves 0.2 free at both ends.
    if (category)
        return {range.low - 0.6, range.high + 0.6};
    double span = range.high - range.low;
    // A flat series still needs an axis of some length: values that are all 7 use a span of 7 and
    // show 6.58 to 7.42. The floor of 1.0 covers values at or near zero.
    if (span == 0.0)
        span = std::max(1.0, std::abs(range.high));
    const double low = range.from_zero && range.low >= 0.0 ? 0.0 : range.low - (span * 0.06);
    return {low, range.high + (span * 0.06)};
}

// The distance between ticks, aiming at about five steps: a fifth of the span, rounded up to 1, 2,
// 2.5, 5 or 10 times a power of ten, and at least 1. A span of 53 gives 10.6 and so 20; a span of
// 120 gives 24 and so 25.
double nice_step(double span) {
    if (span <= 0.0)
        return 1.0;
    const double raw = span / 5.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (raw <= factor * magnitude)
            return std::max(factor * magnitude, 1.0);
    }
    return 10.0 * magnitude;
}

void style_axis(QValueAxis* axis, const bv::ChartPanel& panel, const std::string& label, bool grid) {
    axis->setLabelsFont(arial(TICK_FONT_PX));
    axis->setLabelsColor(colour(panel.muted_color));
    axis->setLinePenColor(colour(panel.frame_color));
    axis->setTitleText(QString::fromStdString(label));
    axis->setTitleFont(arial(AXIS_TITLE_FONT_PX));
    axis->setTitleBrush(colour(panel.muted_color));
    axis->setGridLineVisible(grid);
    QPen grid_pen(colour(panel.grid.color, panel.grid.opacity));
    grid_pen.setWidthF(panel.grid.width);
    axis->setGridLinePen(grid_pen);
    axis->setMinorGridLineVisible(false);
    axis->setTruncateLabels(false);
    axis->setShadesVisible(false);
}

// The range and, on an axis of default ticks, their step and format. Each is set only
// when it changes: a shown chart lays all its axes out again on every setting.
void place_ticks(QValueAxis* axis, const bv::ChartAxis& description, std::pair<double, double> range) {
    // An axis with ticks of its own keeps them and gets just its range here. Otherwise ticks are
    // anchored at zero, so they fall on multiples of the step wherever the range starts: 0 to 53
    // with step 20 shows 0, 20 and 40.
    if (!description.ticks) {
        const double step = nice_step(range.second - range.first);
        const QString format = step >= 1.0 ? "%.0f" : "%.1f";
        if (axis->tickType() != QValueAxis::TicksDynamic)
            axis->setTickType(QValueAxis::TicksDynamic);
        if (axis->tickAnchor() != 0.0)
            axis->setTickAnchor(0.0);
        if (axis->tickInterval() != step)
            axis->setTickInterval(step);
        if (axis->labelFormat() != format)
            axis->setLabelFormat(format);
    }
    if (axis->min() != range.first || axis->max() != range.second)
        axis->setRange(range.first, range.second);
}

QValueAxis* make_axis(const bv::ChartPanel& panel, const bv::ChartAxis& description,
                      std::pair<double, double> range, bool reversed) {
    QValueAxis* axis = nullptr;
    // Given ticks need a category axis, with each label on its value instead of midway between two
    // bounds. It is a QValueAxis too, which lets take_bar_values treat both kinds alike.
    if (description.ticks) {
        auto* category = new QCategoryAxis;
        category->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        category->setStartValue(range.first);
        // Category bounds must grow; the ticks of horizontal bars come top first.
        auto ticks = *description.ticks;
        std::sort(ticks.begin(), ticks.end(),
                  [](const auto& a, const auto& b) { return a.position < b.position; });
        for (const auto& tick : ticks)
            category->append(QString::fromStdString(tick.label), tick.position);
        axis = category;
    } else {
        axis = new QValueAxis;
    }
    place_ticks(axis, description, range);
    axis->setReverse(reversed);
    style_axis(axis, panel, description.label, panel.show_ticks);
    axis->setLabelsVisible(panel.show_ticks);
    return axis;
}

// Qt attaches an axis to a series only when both are in the same chart, so the series is added
// first, and the caller must have added the axes before.
void attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
    chart->addSeries(series);
    if (x)
        series->attachAxis(x);
    if (y)
        series->attachAxis(y);
}

struct BarSet {
    std::string colour;
    QList<qreal> values;  // a value per category slot, zero where a bar of another colour sits
};

// Qt places bar i at value i of its category axis, so the bars are laid out densely
// by position, and one stacked set per colour gives every bar its own colour.
std::vector<BarSet> bar_sets(const bv::BarSeries& bars) {
    // Slots run up to the highest position, used or not: positions 0, 1 and 3 give four slots,
    // with slot 2 staying zero. Positions must not be negative, as they index the list.
    int slot_count = 0;
    for (double position : bars.positions)
        slot_count = std::max(slot_count, static_cast<int>(std::lround(position)) + 1);
    std::vector<BarSet> sets;
    // Sets come in the order their colours first appear. Values 4, 7, 2 coloured red, blue, red
    // give red 4, 0, 2 and blue 0, 7, 0; stacked, each slot shows its one bar. The shorter of the
    // two lists sets the number of bars, and a bar without a colour takes the accent.
    for (std::size_t i = 0; i < bars.values.size() && i < bars.positions.size(); ++i) {
        const std::string& name = i < bars.colors.size() ? bars.colors[i] : std::string(bv::CHART_ACCENT);
        auto set = std::find_if(sets.begin(), sets.end(), [&](const BarSet& s) { return s.colour == name; });
        if (set == sets.end())
            set = sets.insert(sets.end(), BarSet{name, QList<qreal>(slot_count, 0.0)});
        set->values[static_cast<int>(std::lround(bars.positions[i]))] = bars.values[i];
    }
    return sets;
}

QAbstractBarSeries* make_bar_series(const bv::BarSeries& bars) {
    QAbstractBarSeries* series = nullptr;
    if (bars.orientation == bv::BarOrientation::Vertical) {
        series = new QStackedBarSeries;
    } else {
        series = new QHorizontalStackedBarSeries;
    }
    series->setBarWidth(BAR_WIDTH);
    for (const auto& bar_set : bar_sets(bars)) {
        // A colour without a label leaves its set's label empty, which label_bar_legend takes as a
        // reason to hide the entry.
        const auto named = std::find_if(bars.color_labels.begin(), bars.color_labels.end(),
                                        [&](const auto& entry) { return entry.first == bar_set.colour; });
        auto* set =
            new QBarSet(named == bars.color_labels.end() ? QString() : QString::fromStdString(named->second));
        set->append(bar_set.values);
        set->setColor(colour(bar_set.colour, bars.opacity));
        set->setBorderColor(Qt::transparent);
        series->append(set);
    }
    return series;
}

// The panel with every bar value zeroed: two panels of the same shape differ in
// their bar values only.
bv::ChartPanel bar_shape(bv::ChartPanel panel) {
    // Works on a copy, so the caller's panel stays as it is. The number of values is kept, so
    // panels with more or fewer bars do not compare equal.
    for (auto& series : panel.series) {
        if (auto* bars = std::get_if<bv::BarSeries>(&series))
            std::fill(bars->values.begin(), bars->values.end(), 0.0);
    }
    return panel;
}

// A slice has one label in one position, so a pie is two series laid over each other: the coloured
// one names its slices outside, and a transparent one with the same values and size carries the
// value texts inside.
QPieSeries* make_pie_layer(const bv::PieSeries& pie, bool value_layer) {
    auto* series = new QPieSeries;
    series->setPieSize(0.72);
    QFont font("Arial");
    font.setPointSizeF(pie.font_size);
    for (std::size_t i = 0; i < pie.values.size(); ++i) {
        const auto& texts = value_layer ? pie.value_labels : pie.labels;
        auto* slice =
            series->append(i < texts.size() ? QString::fromStdString(texts[i]) : QString(), pie.values[i]);
        if (value_layer) {
            slice->setBrush(Qt::transparent);
            slice->setPen(Qt::NoPen);
            slice->setLabelPosition(QPieSlice::LabelInsideNormal);
        } else {
            slice->setBrush(colour(i < pie.colors.size() ? pie.colors[i] : std::string(bv::CHART_ACCENT)));
            slice->setPen(QPen(colour(bv::CHART_PANEL), 1.0));
            slice->setLabelPosition(QPieSlice::LabelOutside);
            slice->setLabelArmLengthFactor(0.08);
        }
        slice->setLabelVisible(true);
        slice->setLabelColor(colour(pie.text_color));
        slice->setLabelFont(font);
    }
    return series;
}

// The pie is sized on the shorter side of its plot; in a tall narrow panel that left
// no room beside it and the outside labels were cut to "...". It shrinks until they fit.
void fit_pie_labels(QChart* chart, const std::vector<QPieSeries*>& layers) {
    // The first layer must be the one with the outside labels. With labels 60 wide in a plot 300
    // by 500, the room is 300 - 2 * 88 = 124, and 124 / 300 sets the size to about 0.41; a plot
    // 600 by 300 reaches the upper limit of 0.72. The layers share one size, or the value texts
    // would leave their slices.
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [layers](const QRectF& area) {
        const QPieSeries* labelled = layers.front();
        double label_width = 0.0;
        for (const auto* slice : labelled->slices())
            label_width =
                std::max(label_width, QFontMetricsF(slice->labelFont()).horizontalAdvance(slice->label()));
        const double shorter = std::min(area.width(), area.height());
        if (shorter <= 0.0)
            return;
        const double room = area.width() - (2.0 * (label_width + 28.0));
        const double size = std::clamp(room / shorter, 0.3, 0.72);
        for (auto* layer : layers)
            layer->setPieSize(size);
    });
}

QLineSeries* make_line_series(const bv::LineSeries& line) {
    auto* series = new QLineSeries;
    for (std::size_t i = 0; i < line.x.size() && i < line.y.size(); ++i)
        series->append(line.x[i], line.y[i]);
    QPen pen(colour(line.color));
    pen.setWidthF(line.line_width * 1.3);
    series->setPen(pen);
    series->setName(QString::fromStdString(line.legend_label));
    if (line.marker == bv::LineMarker::Circle) {
        series->setPointsVisible(true);
        series->setMarkerSize(5.0);
    }
    return series;
}

// Hidden markers lose their label too, so the legend's size counts only labelled ones.
void hide_legend_entries(QChart* chart, QAbstractSeries* series) {
    for (auto* marker : chart->legend()->markers(series)) {
        marker->setVisible(false);
        marker->setLabel(QString());
    }
}

// The marker of the colour most bars carry: the one a reader matches the series by
// (the hot and cold highlights are a few bars each).
qsizetype dominant_marker(const QList<QLegendMarker*>& markers) {
    // Counts the bars that are not zero, since a set holds a zero wherever another colour has its
    // bar. With 40, 5 and 4 bars the first set wins; a tie keeps the earlier one. A line series
    // has no bar markers, so the result stays 0, its single marker.
    qsizetype best = 0;
    int most = -1;
    for (qsizetype i = 0; i < markers.size(); ++i) {
        auto* bar = qobject_cast<QBarLegendMarker*>(markers[i]);
        if (!bar || !bar->barset())
            continue;
        int count = 0;
        for (int slot = 0; slot < bar->barset()->count(); ++slot)
            count += bar->barset()->at(slot) != 0.0 ? 1 : 0;
        if (count > most) {
            most = count;
            best = i;
        }
    }
    return best;
}

// Only series with a legend label take part in the legend; a bar series of several
// colours shows one entry, in the colour most of its bars carry.
void label_legend(QChart* chart, QAbstractSeries* series, const std::string& label) {
    const auto markers = chart->legend()->markers(series);
    const qsizetype dominant = dominant_marker(markers);
    for (qsizetype i = 0; i < markers.size(); ++i) {
        const bool shown = !label.empty() && i == dominant;
        markers[i]->setVisible(shown);
        markers[i]->setLabel(shown ? QString::fromStdString(label) : QString());
    }
}

// Bars whose colours each carry a meaning show one entry per colour, named by its set.
void label_bar_legend(QChart* chart, QAbstractSeries* series, const bv::BarSeries& bars) {
    if (bars.color_labels.empty()) {
        label_legend(chart, series, bars.legend_label);
        return;
    }
    for (auto* marker : chart->legend()->markers(series)) {
        auto* bar = qobject_cast<QBarLegendMarker*>(marker);
        const QString label = bar && bar->barset() ? bar->barset()->label() : QString();
        marker->setVisible(!label.isEmpty());
        marker->setLabel(label);
    }
}

// The legend stands right of the plot area, in a margin kept for it, so it never covers
// a bar or a point whatever the game's number range and the window's size. Its top
// lines up with the plot's top.
void place_legend_beside_plot(QChart* chart) {
    QLegend* legend = chart->legend();
    // Must run after the series are labelled, since the size comes from the marker texts. Two
    // entries, the widest 60, in a font 12 high make a box 104 by 50, and the right margin becomes
    // 104 + 16 = 120: the box with a gap on each side.
    const QFontMetricsF metrics(legend->font());
    double width = 0;
    int entries = 0;
    // Counted by label: a marker's visibility reads false until the chart is first
    // shown, which is after its first layout.
    for (const auto* marker : legend->markers()) {
        if (marker->label().isEmpty())
            continue;
        width = std::max(width, metrics.horizontalAdvance(marker->label()));
        ++entries;
    }
    const QSizeF size(width + 44.0, (entries * (metrics.height() + 8.0)) + 10.0);
    QMargins margins = chart->margins();
    margins.setRight(static_cast<int>(std::ceil(size.width())) + (2 * LEGEND_GAP_PX));
    chart->setMargins(margins);
    const auto place = [legend, size](const QRectF& area) {
        legend->setGeometry(QRectF(QPointF(area.right() + LEGEND_GAP_PX, area.top()), size));
        legend->update();
    };
    // The legend is detached, so the chart's layout does not move it and it has to follow the plot
    // area here. The direct call places it for the area as it stands.
    QObject::connect(chart, &QChart::plotAreaChanged, legend, place);
    place(chart->plotArea());
}

// The caller must have checked that the panel has a text. The chart owns the item, and the
// connection ends with the item, so the callback cannot run on a deleted one.
void add_centered_text(QChart* chart, const bv::ChartPanel& panel) {
    auto* item = new QGraphicsTextItem(chart);
    item->setDefaultTextColor(colour(panel.muted_color));
    item->setFont(arial(12));
    item->setPlainText(QString::fromStdString(*panel.centered_text));
    QTextOption option = item->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    option.setWrapMode(panel.wrap_centered_text ? QTextOption::WordWrap : QTextOption::NoWrap);
    item->document()->setDefaultTextOption(option);
    const bool wrap = panel.wrap_centered_text;
    auto place = [chart, item, wrap](const QRectF& area) {
        item->setTextWidth(wrap ? std::max(40.0, area.width() - 16.0) : -1.0);
        // Centring needs a text width to centre in. Unwrapped text is first measured at its
        // natural width (-1), which then becomes the set width, so shorter lines sit centred under
        // the longest.
        if (!wrap)
            item->setTextWidth(item->boundingRect().width());
        const QRectF box = item->boundingRect();
        item->setPos(area.center().x() - (box.width() / 2.0), area.center().y() - (box.height() / 2.0));
        Q_UNUSED(chart);
    };
    QObject::connect(chart, &QChart::plotAreaChanged, item, place);
    place(chart->plotArea());
}

}  // namespace

// Blends the two stops around the clamped fraction. 0.55 scales to 4.4, so stop 4 moves 40% of the
// way to stop 5, which gives red 253, green 116 and blue 53.
QColor ylorrd_color(double fraction) {
    static constexpr std::array<QRgb, 9> STOPS = {0xffffcc, 0xffeda0, 0xfed976, 0xfeb24c, 0xfd8d3c,
                                                  0xfc4e2a, 0xe31a1c, 0xbd0026, 0x800026};
    const double scaled = std::clamp(fraction, 0.0, 1.0) * (STOPS.size() - 1);
    // The index ends at the last stop but one, so a fraction of 1 reads stops 7 and 8 with t = 1
    // and not past the end.
    const auto index = std::min(static_cast<std::size_t>(scaled), STOPS.size() - 2);
    const double t = scaled - static_cast<double>(index);
    const QColor a(STOPS[index]);
    const QColor b(STOPS[index + 1]);
    const auto mix = [t](int from, int to) {
        return static_cast<int>(std::lround(from + ((to - from) * t)));
    };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// Makes one pixel per cell, which drawForeground scales up. The first row sets the width: a
// shorter row is filled with the lowest value, a longer one is cut.
QImage cell_image_to_qimage(const bv::CellImage& cells) {
    const int rows = static_cast<int>(cells.rows.size());
    const int columns = rows == 0 ? 0 : static_cast<int>(cells.rows.front().size());
    if (rows == 0 || columns == 0)
        return {};
    QImage image(columns, rows, QImage::Format_RGB32);
    const double span = cells.value_max - cells.value_min;
    for (int r = 0; r < rows; ++r) {
        const auto& row = cells.rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < columns; ++c) {
            const double value =
                c < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c)] : cells.value_min;
            // With limits 2 and 10, a value of 6 gives 0.5. Equal limits would divide by zero, so
            // such an image gets the palest colour throughout.
            const double fraction = span == 0.0 ? 0.0 : (value - cells.value_min) / span;
            image.setPixel(c, r, ylorrd_color(fraction).rgb());
        }
    }
    return image;
}

// The view is built around its chart: QChartView(parent) would make a default chart
// that a later setChart() releases without deleting.
PanelView::PanelView(const bv::ChartPanel& panel, QWidget* parent)
    : QChartView(new QChart, parent), panel_(panel) {
    // The order of the steps below matters: axes enter the chart before the series that attach to
    // them, legend markers exist only once their series is in the chart, and the legend is
    // measured after the series have set their labels.
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    // A picture, not a control: Tab passes it by.
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(80, 80);
    QChart* chart = this->chart();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setPlotAreaBackgroundVisible(true);
    chart->setPlotAreaBackgroundBrush(colour(panel.background));
    chart->setPlotAreaBackgroundPen(QPen(colour(panel.frame_color), 1.0));
    chart->setTitle(QString::fromStdString(panel.title));
    chart->setTitleFont(arial(PANEL_TITLE_FONT_PX, true));
    chart->setTitleBrush(colour(panel.title_color));
    chart->legend()->setVisible(panel.legend.has_value());
    if (panel.legend) {
        // Placed by hand once the entries are known; docked, Qt would stretch it over
        // the full width.
        chart->legend()->detachFromChart();
        chart->legend()->setBackgroundVisible(true);
        chart->legend()->setBrush(colour(panel.legend->background));
        chart->legend()->setPen(QPen(colour(panel.legend->edge_color)));
        chart->legend()->setLabelColor(colour(panel.legend->label_color));
        chart->legend()->setFont(arial(TICK_FONT_PX));
    }

    // A panel of pies alone, or of no series, gets no axes. With any other series both axes exist,
    // so the branches below use them without a test.
    const bool has_cartesian = std::any_of(panel.series.begin(), panel.series.end(), [](const auto& series) {
        return !std::holds_alternative<bv::PieSeries>(series);
    });
    QValueAxis* x_axis = nullptr;
    QValueAxis* y_axis = nullptr;
    if (has_cartesian) {
        const PanelRanges ranges = measure(panel);
        // Images need the exact range: the picture is stretched over the whole plot area, so with
        // padded axes the cells would no longer line up with their ticks.
        const bool image = ranges.y_reversed;
        x_axis = make_axis(panel, panel.x_axis, padded(ranges.x, ranges.x_is_category, image), false);
        y_axis =
            make_axis(panel, panel.y_axis, padded(ranges.y, ranges.y_is_category, image), ranges.y_reversed);
        chart->addAxis(x_axis, Qt::AlignBottom);
        chart->addAxis(y_axis, Qt::AlignLeft);
    }
    for (const auto& series : panel.series) {
        if (const auto* pie = std::get_if<bv::PieSeries>(&series)) {
            std::vector<QPieSeries*> layers;
            // The coloured layer goes first: fit_pie_labels measures the first one, and the value
            // texts must lie above the colours.
            for (bool value_layer : {false, true}) {
                auto* layer = make_pie_layer(*pie, value_layer);
                chart->addSeries(layer);
                hide_legend_entries(chart, layer);
                layers.push_back(layer);
            }
            fit_pie_labels(chart, layers);
        } else if (const auto* bars = std::get_if<bv::BarSeries>(&series)) {
            auto* bar_series = make_bar_series(*bars);
            attach(chart, bar_series, x_axis, y_axis);
            label_bar_legend(chart, bar_series, *bars);
        } else if (const auto* line = std::get_if<bv::LineSeries>(&series)) {
            auto* line_series = make_line_series(*line);
            attach(chart, line_series, x_axis, y_axis);
            label_legend(chart, line_series, line->legend_label);
        } else if (const auto* cells = std::get_if<bv::CellImage>(&series)) {
            // Painted later by drawForeground. A view keeps one picture, so the last cell image of
            // a panel is the one shown.
            cells_ = cell_image_to_qimage(*cells);
            // The axes need a series to follow; this one has no visible points.
            auto* anchor = new QScatterSeries;
            anchor->append(x_axis->min(), y_axis->min());
            anchor->setColor(Qt::transparent);
            anchor->setBorderColor(Qt::transparent);
            attach(chart, anchor, x_axis, y_axis);
            hide_legend_entries(chart, anchor);
        }
    }
    if (panel.legend)
        place_legend_beside_plot(chart);
    if (panel.centered_text)
        add_centered_text(chart, panel);
}

// Tries to show the panel by changing bar values alone, keeping the chart, its axes and its
// series. The checks come before the first change, so on false the view still shows its old panel
// and the caller can replace it.
bool PanelView::take_bar_values(const bv::ChartPanel& panel) {
    const bool only_bars = std::all_of(panel.series.begin(), panel.series.end(), [](const auto& series) {
        return std::holds_alternative<bv::BarSeries>(series);
    });
    if (!only_bars || panel.series.empty() || bar_shape(panel) != bar_shape(panel_))
        return false;
    QChart* chart = this->chart();
    const auto x_axes = chart->axes(Qt::Horizontal);
    const auto y_axes = chart->axes(Qt::Vertical);
    const auto series = chart->series();
    if (x_axes.size() != 1 || y_axes.size() != 1 ||
        series.size() != static_cast<qsizetype>(panel.series.size()))
        return false;
    // The new values can move the ranges, which are found as in the constructor but never exact,
    // as a panel of bars holds no image. The casts below hold because make_axis creates these
    // axes.
    const PanelRanges ranges = measure(panel);
    place_ticks(static_cast<QValueAxis*>(x_axes.front()), panel.x_axis,
                padded(ranges.x, ranges.x_is_category, false));
    place_ticks(static_cast<QValueAxis*>(y_axes.front()), panel.y_axis,
                padded(ranges.y, ranges.y_is_category, false));
    for (std::size_t i = 0; i < panel.series.size(); ++i) {
        const auto& bars = std::get<bv::BarSeries>(panel.series[i]);
        auto* bar_series = static_cast<QAbstractBarSeries*>(series[static_cast<qsizetype>(i)]);
        // Equal positions and colours give the same sets in the same order as when the series was
        // built, so set k here is set k on screen, with as many slots.
        const auto sets = bar_sets(bars);
        const auto shown = bar_series->barSets();
        for (std::size_t k = 0; k < sets.size(); ++k) {
            QBarSet* set = shown[static_cast<qsizetype>(k)];
            for (int slot = 0; slot < set->count(); ++slot) {
                if (set->at(slot) != sets[k].values[slot])
                    set->replace(slot, sets[k].values[slot]);
            }
        }
        // Unlabelled series keep their hidden markers; touching them relays the chart out.
        if (!bars.legend_label.empty())
            label_bar_legend(chart, bar_series, bars);
    }
    panel_ = panel;
    return true;
}

void PanelView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    // Qt Charts cuts a horizontal axis title without room to "...": a panel too short for
    // its title goes without one.
    const bool room = height() >= MIN_AXIS_TITLE_PANEL_HEIGHT_PX;
    // A height of 139 hides the title and 140 brings it back; it is set only on a change, to spare
    // the chart needless layouts.
    for (QAbstractAxis* axis : chart()->axes(Qt::Horizontal)) {
        if (!axis->titleText().isEmpty() && axis->isTitleVisible() != room)
            axis->setTitleVisible(room);
    }
}

// Runs after the scene's items are drawn, so the cells cover the grid lines and the plot's own
// frame, which is therefore drawn again on top.
void PanelView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    if (cells_.isNull())
        return;
    const QRectF area = chart()->mapToScene(chart()->plotArea()).boundingRect();
    painter->save();
    // Without smoothing, each cell stays a block of one colour with sharp edges.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(area, cells_);
    painter->setPen(QPen(colour(panel_.frame_color), 1.0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(area);
    painter->restore();
}

FigureCanvas::FigureCanvas(const bv::ChartFigure& figure, QWidget* parent)
    : QWidget(parent), figure_(figure), grid_(new QGridLayout(this)) {
    setObjectName("figureCanvas");
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QString("#figureCanvas { background: %1; }").arg(QString::fromStdString(figure.background)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Padding and gaps count in font heights, as a tightened layout measures them.
    const double font_height = 10.0;
    // Unset values give 0.6 * 10 = 6 pixels of padding and a gap of 8; without the tight layout
    // the gap doubles to 16.
    const int padding = static_cast<int>(std::lround(figure.layout_padding.value_or(0.6) * font_height));
    const int gap = static_cast<int>(std::lround(figure.panel_gap.value_or(0.8) * font_height));
    grid_->setContentsMargins(padding, padding, padding, padding);
    grid_->setSpacing(figure.tight_layout ? gap : gap * 2);
    // views_[i] shows figure.panels[i]; show_figure relies on the two lists sharing their order.
    for (const auto& panel : figure.panels)
        views_.push_back(add_view(panel));
    for (int row = 0; row < figure.rows; ++row)
        grid_->setRowStretch(row, 1);
    for (int column = 0; column < figure.columns; ++column)
        grid_->setColumnStretch(column, 1);
}

// Puts a new view into the grid cell its panel names. show_figure calls this before it replaces
// figure_, which is fine for the background: has_layout_of has found it equal in both figures.
PanelView* FigureCanvas::add_view(const bv::ChartPanel& panel) {
    auto* view = new PanelView(panel, this);
    view->setBackgroundBrush(colour(figure_.background));
    view->chart()->setBackgroundBrush(colour(figure_.background));
    grid_->addWidget(view, panel.row, panel.column);
    return view;
}

// Compares the grid and the look of the canvas, not what the panels hold; show_figure settles that
// panel by panel.
bool FigureCanvas::has_layout_of(const bv::ChartFigure& figure) const {
    if (figure.rows != figure_.rows || figure.columns != figure_.columns ||
        figure.background != figure_.background || figure.tight_layout != figure_.tight_layout ||
        figure.layout_padding != figure_.layout_padding || figure.panel_gap != figure_.panel_gap ||
        figure.panels.size() != figure_.panels.size())
        return false;
    for (std::size_t i = 0; i < figure.panels.size(); ++i) {
        if (figure.panels[i].row != figure_.panels[i].row ||
            figure.panels[i].column != figure_.panels[i].column)
            return false;
    }
    return true;
}

// Needs has_layout_of(figure) to be true: the views are indexed by panel, and the grid's size and
// spacing are not set again.
void FigureCanvas::show_figure(const bv::ChartFigure& figure) {
    for (std::size_t i = 0; i < figure.panels.size(); ++i) {
        PanelView* old = views_[i];
        if (old->panel() == figure.panels[i] || old->take_bar_values(figure.panels[i]))
            continue;
        grid_->removeWidget(old);
        PanelView* view = add_view(figure.panels[i]);
        // In the old view's place and size, the chart is laid out once, now, and the
        // children keep the panels' order.
        view->stackUnder(old);
        view->setGeometry(old->geometry());
        // A child created under a visible parent stays hidden until it is shown; under a hidden
        // canvas it appears together with the canvas.
        if (isVisible())
            view->show();
        delete old;
        views_[i] = view;
    }
    figure_ = figure;
}

// Returns the canvas, which the frame owns. The same pointer comes back while the layout matches;
// otherwise the frame's direct child widgets are all deleted, the old canvas among them, so a
// pointer from an earlier call must not be used after this one.
FigureCanvas* draw_figure(QWidget* frame, const bv::ChartFigure& figure) {
    auto* layout = frame->layout();
    if (!layout) {
        layout = new QGridLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto* shown = frame->findChild<FigureCanvas*>(QString(), Qt::FindDirectChildrenOnly);
    if (shown && shown->has_layout_of(figure)) {
        shown->show_figure(figure);
        return shown;
    }
    // Deleted at once: nothing of a chart is running while a tab is redrawn.
    for (auto* child : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    auto* canvas = new FigureCanvas(figure, frame);
    layout->addWidget(canvas);
    // Shown now rather than at the next event-loop turn, so the chart is on screen as
    // soon as the run that drew it returns.
    if (frame->isVisible())
        canvas->show();
    return canvas;
}

}  // namespace bv::shell
