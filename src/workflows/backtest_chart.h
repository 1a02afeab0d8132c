#pragma once

#include "insights/chart_figures.h"
#include "workflows/backtest.h"

namespace bv {

// Ratios above this are drawn at it: a division expected less than once a backtest
// would otherwise dwarf every other bar with one lucky line.
inline constexpr double BACKTEST_RATIO_CAP = 3.0;

// Two panels: each division's hits of the picks and of the control as a share of the
// expected count, beside the 95% range as shares too; and the cumulative cost of the
// picks against their cumulative winnings draw by draw (winnings only where dividends
// are known).
ChartFigure backtest_figure(const BacktestReport& report);

}  // namespace bv
