#pragma once

// Plain descriptions of the analytics charts. The core decides every value that
// shows on a chart; a front end only turns a ChartFigure into pixels.
//
// Coordinates are data coordinates of the panel:
// - Bars sit at `positions` along their category axis (x for vertical bars, y for
//   horizontal bars); a bar's value is its height (vertical) or length (horizontal).
//   Horizontal bars list their first entry at the highest y position, so it is
//   drawn at the top.
// - A CellImage's cell (row r, column c) is centred on (x = c, y = r), row 0 drawn
//   at the top (the y axis of an image panel grows downwards); ticks of an image
//   panel are given in those cell indices.
// - An axis whose `ticks` is nullopt takes the renderer's default tick placement and
//   plain numeric tick labels.
// - A pie has no axes: its panel has `show_ticks` false and only its title.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace bv {

// Chart palette.
inline constexpr const char* CHART_BACKGROUND = "#101827";  // figure background
inline constexpr const char* CHART_PANEL = "#141c2b";       // plot area and legend background
inline constexpr const char* CHART_TEXT = "#f4f2ee";        // titles, legend labels, pie labels
inline constexpr const char* CHART_MUTED = "#a8b4c7";       // ticks, axis labels, placeholder texts
inline constexpr const char* CHART_ACCENT = "#46c5ff";
inline constexpr const char* CHART_HOT = "#ff6b5f";
inline constexpr const char* CHART_COLD = "#4d8dff";
inline constexpr const char* CHART_GOLD = "#d8a44c";
inline constexpr const char* CHART_GREEN = "#28c879";
inline constexpr const char* CHART_FRAME = "#36465d";  // all four frame lines of a panel
inline constexpr const char* CHART_LEGEND_EDGE = "#334155";

// Line width of a line series that names none.
inline constexpr double DEFAULT_LINE_WIDTH = 1.5;

struct PieSeries {
    std::vector<std::string> labels;        // one per wedge, drawn beside it
    std::vector<double> values;             // wedge sizes (the share is value / sum)
    std::vector<std::string> colors;        // one per wedge
    std::vector<std::string> value_labels;  // drawn inside each wedge ("50%")
    std::string text_color = CHART_TEXT;    // of labels and value labels
    double font_size = 8;                   // points, of labels and value labels

    bool operator==(const PieSeries&) const = default;
};

enum class BarOrientation { Vertical, Horizontal };

struct BarSeries {
    BarOrientation orientation = BarOrientation::Vertical;
    std::vector<double> positions;
    std::vector<double> values;
    std::vector<std::string> colors;  // one per bar
    double opacity = 1.0;
    // Empty: not in the legend. The legend swatch takes the first bar's colour.
    std::string legend_label;
    // Bars of several meanings: the legend names each colour, (colour, label) pairs, in
    // place of the one legend_label.
    std::vector<std::pair<std::string, std::string>> color_labels;

    bool operator==(const BarSeries&) const = default;
};

enum class LineMarker { None, Circle };

struct LineSeries {
    std::vector<double> x;
    std::vector<double> y;
    std::string color;
    double line_width = DEFAULT_LINE_WIDTH;
    LineMarker marker = LineMarker::None;
    std::string legend_label;  // empty: not in the legend

    bool operator==(const LineSeries&) const = default;
};

// A matrix of values drawn as coloured cells stretched over the whole panel,
// without smoothing between cells.
struct CellImage {
    std::vector<std::vector<double>> rows;
    std::string color_map = "YlOrRd";  // ColorBrewer sequential yellow-orange-red
    double value_min = 0;              // maps to the light end of the map
    double value_max = 1;              // maps to the dark end

    bool operator==(const CellImage&) const = default;
};

using ChartSeries = std::variant<PieSeries, BarSeries, LineSeries, CellImage>;

struct ChartTick {
    double position = 0;
    std::string label;

    bool operator==(const ChartTick&) const = default;
};

struct ChartAxis {
    std::string label;  // empty: no axis label
    std::optional<std::vector<ChartTick>> ticks;

    bool operator==(const ChartAxis&) const = default;
};

// Grid lines are drawn at the ticks of both axes.
struct ChartGrid {
    std::string color = "#2a3344";
    double opacity = 0.18;
    double width = 0.7;

    bool operator==(const ChartGrid&) const = default;
};

struct ChartLegend {
    std::string background = CHART_PANEL;
    std::string edge_color = CHART_LEGEND_EDGE;
    std::string label_color = CHART_TEXT;

    bool operator==(const ChartLegend&) const = default;
};

struct ChartPanel {
    int row = 0;  // place in the figure's grid, from the top left
    int column = 0;
    std::string title;  // empty: no title
    ChartAxis x_axis;
    ChartAxis y_axis;
    std::vector<ChartSeries> series;  // drawn in order
    // A text centred in the panel in `muted_color`; a panel with one carries no
    // series and no ticks.
    std::optional<std::string> centered_text;
    bool wrap_centered_text = false;  // wrap it to the panel's width
    bool show_ticks = true;           // false: no tick marks, tick labels or grid lines
    ChartGrid grid;
    std::optional<ChartLegend> legend;

    std::string background = CHART_PANEL;
    std::string title_color = CHART_TEXT;
    std::string muted_color = CHART_MUTED;  // tick marks, tick labels, axis labels
    std::string frame_color = CHART_FRAME;

    bool operator==(const ChartPanel&) const = default;
};

struct ChartFigure {
    double width_inches = 0;
    double height_inches = 0;
    int rows = 1;  // the panel grid
    int columns = 1;
    std::string background = CHART_BACKGROUND;
    std::vector<ChartPanel> panels;
    // Tightened layout: titles and labels fit inside the figure. The optional padding
    // and gap between panels are in units of the font size; nullopt takes the default.
    bool tight_layout = true;
    std::optional<double> layout_padding;
    std::optional<double> panel_gap;
};

}  // namespace bv
