#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include <QTabWidget>

#include "insights/analytics.h"

namespace bv::shell {

// The tab view of the six analytics charts. Each tab is drawn from the context the
// first time it is shown after the context changed; a poll of the selected tab every
// CHART_TAB_POLL_MS notices the change of tab.
class ChartTabs : public QTabWidget {
    Q_OBJECT
public:
    // The context belongs to the caller (the run session) and outlives the tabs.
    ChartTabs(QWidget* parent, const AnalyticsContext& context);

    std::string get_active_chart_tab_name() const;
    // Draws the tab (the selected one by default) unless it was drawn for this context.
    void render_chart_tab(const std::optional<std::string>& tab_name = std::nullopt);
    // The context changed: every tab is emptied and the selected one drawn again.
    void context_changed();
    void poll_chart_tab_selection();
    const std::set<std::string>& rendered_chart_tabs() const { return rendered_chart_tabs_; }
    // The frame a tab's chart is drawn into; null for a name that is no tab.
    QWidget* chart_tab_frame(const std::string& tab_name) const;

private:
    void schedule_chart_poll();

    const AnalyticsContext& context_;
    std::map<std::string, QWidget*> chart_tab_frames_;
    std::set<std::string> rendered_chart_tabs_;
    std::optional<std::string> last_chart_tab_name_;
};

}  // namespace bv::shell
