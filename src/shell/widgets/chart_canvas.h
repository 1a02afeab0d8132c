#pragma once

#include <vector>

#include <QGridLayout>
#include <QImage>
#include <QWidget>
#include <QtCharts/QChartView>

#include "insights/chart_figures.h"

namespace bv::shell {

// The YlOrRd colour of a value between 0 (light end) and 1 (dark end).
QColor ylorrd_color(double fraction);
// One pixel per cell, the first row at the top.
QImage cell_image_to_qimage(const bv::CellImage& cells);

// One panel of a figure. A cell image is painted over the plot area without
// smoothing, so it stretches with the panel.
class PanelView : public QChartView {
    Q_OBJECT
public:
    PanelView(const bv::ChartPanel& panel, QWidget* parent = nullptr);
    const bv::ChartPanel& panel() const { return panel_; }
    // Takes a panel of bars that differs from the shown one in its bar values only:
    // the bars and the axes' ranges change in place and the chart keeps its items.
    // False, with nothing changed, for any other panel.
    bool take_bar_values(const bv::ChartPanel& panel);

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bv::ChartPanel panel_;
    QImage cells_;
};

// A figure of one or more panels in its grid, filling its frame and following its size.
class FigureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit FigureCanvas(const bv::ChartFigure& figure, QWidget* parent = nullptr);
    const bv::ChartFigure& figure() const { return figure_; }
    // Whether the figure has this one's grid, spacing and background, so that
    // show_figure can take it.
    bool has_layout_of(const bv::ChartFigure& figure) const;
    // Shows a figure of the same layout. A panel equal to the one in its place keeps
    // its view: building a chart and laying out its axes is most of a redraw.
    void show_figure(const bv::ChartFigure& figure);

private:
    PanelView* add_view(const bv::ChartPanel& panel);

    bv::ChartFigure figure_;
    QGridLayout* grid_ = nullptr;
    std::vector<PanelView*> views_;  // in the order of the figure's panels
};

// Shows the figure in the frame: in the canvas already there when it has the
// figure's layout, else in a new canvas that replaces whatever the frame held.
FigureCanvas* draw_figure(QWidget* frame, const bv::ChartFigure& figure);

}  // namespace bv::shell
