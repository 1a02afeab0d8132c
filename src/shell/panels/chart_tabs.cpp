#include "shell/panels/chart_tabs.h"

#include <QTabBar>
#include <QVBoxLayout>

#include "shell/support/theme.h"
#include "shell/support/timers.h"
#include "shell/support/widget_factories.h"
#include "shell/widgets/chart_canvas.h"

namespace bv::shell {
namespace {

QString tab_style() {
    return themed(
               "QTabWidget#chartTabs::pane { background: @CARD_BACKGROUND_ALT;"
               " border: 1px solid @CHART_PANE_BORDER; border-radius: 10px; top: -1px; }"
               "QTabWidget#chartTabs QTabBar { background: @CHART_TAB_BAR; }"
               "QTabWidget#chartTabs QTabBar::tab { background: @CHART_TAB; color: @TEXT_PRIMARY; font: %1;"
               " padding: 6px 9px; margin: 3px 2px; border-radius: 6px; }"
               "QTabWidget#chartTabs QTabBar::tab:hover { background: @CHART_TAB_HOVER; }"
               "QTabWidget#chartTabs QTabBar::tab:selected { background: @ACCENT_GOLD; color: "
               "@TEXT_ON_ACCENT; }"
               "QTabWidget#chartTabs QTabBar::tab:selected:hover { background: @ACCENT_GOLD_HOVER; }"
               "QTabWidget#chartTabs QTabBar::tab:disabled { color: @TEXT_MUTED; }")
        .arg(arial_css(12, true));
}

}  // namespace

ChartTabs::ChartTabs(QWidget* parent, const AnalyticsContext& context)
    : QTabWidget(parent), context_(context) {
    setObjectName("chartTabs");
    setDocumentMode(true);
    // The document mode's base line showed as a light rule above the tabs.
    tabBar()->setDrawBase(false);
    setUsesScrollButtons(false);
    setStyleSheet(tab_style());
    for (auto name : CHART_TABS) {
        const QString title = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
        auto* frame = new QWidget(this);
        frame->setObjectName(QString("chartFrame%1").arg(count()));
        frame->setProperty("tabName", title);
        frame->setAttribute(Qt::WA_StyledBackground, true);
        frame->setStyleSheet(
            QString("#%1 { background: %2; }").arg(frame->objectName(), CARD_BACKGROUND_ALT));
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        addTab(frame, title);
        chart_tab_frames_[std::string(name)] = frame;
    }
    setCurrentIndex(0);
    schedule_chart_poll();
}

std::string ChartTabs::get_active_chart_tab_name() const {
    if (currentIndex() < 0)
        return "Overview";
    return tabText(currentIndex()).toStdString();
}

QWidget* ChartTabs::chart_tab_frame(const std::string& tab_name) const {
    const auto frame = chart_tab_frames_.find(tab_name);
    return frame == chart_tab_frames_.end() ? nullptr : frame->second;
}

void ChartTabs::render_chart_tab(const std::optional<std::string>& tab_name) {
    const std::string name = tab_name.value_or(get_active_chart_tab_name());
    if (name.empty() || rendered_chart_tabs_.count(name))
        return;
    const auto frame = chart_tab_frames_.find(name);
    if (frame == chart_tab_frames_.end())
        return;
    const AnalyticsTabFigure tab = analytics_tab_figure(name, &context_);
    draw_figure(frame->second, tab.figure);
    rendered_chart_tabs_.insert(name);
}

void ChartTabs::context_changed() {
    // Only drawn tabs hold a chart; it is deleted at once (nothing of it runs now), and
    // the active tab's is replaced by its redraw.
    const std::string active = get_active_chart_tab_name();
    for (const auto& name : rendered_chart_tabs_) {
        if (name == active)
            continue;
        for (auto* child :
             chart_tab_frames_[name]->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
    }
    rendered_chart_tabs_.clear();
    render_chart_tab(active);
}

void ChartTabs::schedule_chart_poll() {
    // The timer belongs to the tabs, so the poll ends for good with them.
    single_shot(this, std::chrono::milliseconds(CHART_TAB_POLL_MS), [this] { poll_chart_tab_selection(); });
}

void ChartTabs::poll_chart_tab_selection() {
    const std::string name = get_active_chart_tab_name();
    if (name != last_chart_tab_name_) {
        last_chart_tab_name_ = name;
        render_chart_tab(name);
    }
    schedule_chart_poll();
}

}  // namespace bv::shell
