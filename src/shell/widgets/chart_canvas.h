#pragma once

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

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;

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

private:
    bv::ChartFigure figure_;
};

// Empties the frame and embeds a canvas of the figure that fills it.
FigureCanvas* draw_figure(QWidget* frame, const bv::ChartFigure& figure);

}  // namespace bv::shell
