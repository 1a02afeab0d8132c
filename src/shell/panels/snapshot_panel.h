#pragma once

#include <string>

#include <QFrame>
#include <QString>

#include "common/records.h"
#include "insights/analytics.h"

class QBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace bv::shell {

class ChartTabs;
class UiImageCache;
class VaultCard;
struct FetchState;
struct OfficialSnapshot;

// The side panel: "The Lott Today!" with the official snapshot of the chosen game, the
// links to its official pages, the vault card, the analytics snapshot card and, below
// them, the chart tabs. Where the window leaves the results room beside it, the panel
// widens to put the vault and analytics cards beside the official card; the cards take
// the height they need as long as the charts keep theirs, and scroll beyond it.
class SnapshotPanel : public QFrame {
    Q_OBJECT
public:
    SnapshotPanel(QWidget* parent, UiImageCache& images, const AnalyticsContext& analytics_context,
                  const std::string& game_name, const std::string& vault_summary,
                  const std::string& analytics_snapshot);

    // Redraws the snapshot, how its fetch went, and the analytics card; `menu_game`
    // stands in for a snapshot without its game. The analytics card repeats the official
    // headline only above analytics of the same game (`analytics_game`, empty when the
    // analytics belong to no game).
    void render_snapshot(const OfficialSnapshot& snapshot, const FetchState& fetch,
                         const std::string& menu_game, const std::string& analytics_snapshot,
                         const std::string& analytics_game = {});

    // "Next draw: Saturday 09:00 PM" of the shown game, in the user's time.
    void set_next_draw(const std::string& text);
    // The other games' next draws, one a line, in smaller print beneath.
    void set_other_next_draws(const std::string& text);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    VaultCard& vault_card() { return *vault_card_; }
    ChartTabs& chart_tabs() { return *chart_tabs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

signals:
    // A link button was clicked; the address is empty when the page is not known.
    void link_clicked(const QString& address);
    // The user asked to fetch the shown game again after a failed fetch.
    void retry_clicked();

private:
    QWidget* build_header(UiImageCache& images, const std::string& game_name,
                          const std::string& vault_summary, const std::string& analytics_snapshot);
    QWidget* build_hero_card(QWidget* parent, UiImageCache& images, const std::string& game_name);
    QWidget* build_fetch_frame(QWidget* parent, UiImageCache& images);
    QWidget* build_link_row(QWidget* parent, UiImageCache& images);
    void render_badge(const std::string& site_time, const FetchState& fetch);
    void render_fetch_state(const FetchState& fetch, const std::string& game);
    QWidget* build_analytics_card(QWidget* parent, UiImageCache& images,
                                  const std::string& analytics_snapshot);
    void render_hero_numbers(const Numbers& numbers, const std::string& game);
    void render_hero_number_group(const QString& label, const Numbers& numbers, const QString& chip_colour);
    void set_wide(bool wide);
    void place_parts();

    QLabel* snapshot_meta_label_ = nullptr;
    QLabel* hero_live_badge_ = nullptr;
    QLabel* hero_game_label_ = nullptr;
    QLabel* hero_headline_label_ = nullptr;
    QLabel* hero_offer_label_ = nullptr;
    QLabel* hero_schedule_label_ = nullptr;
    QLabel* next_draw_label_ = nullptr;
    QLabel* other_draws_label_ = nullptr;
    QLabel* latest_result_note_ = nullptr;
    QWidget* hero_numbers_frame_ = nullptr;
    QWidget* fetch_frame_ = nullptr;
    QLabel* fetch_status_label_ = nullptr;
    QLabel* fetch_failure_label_ = nullptr;
    QProgressBar* fetch_progress_ = nullptr;
    QPushButton* retry_button_ = nullptr;
    QPushButton* open_play_button_ = nullptr;
    QPushButton* open_rules_button_ = nullptr;
    QPushButton* open_results_button_ = nullptr;
    QLabel* analytics_summary_label_ = nullptr;
    VaultCard* vault_card_ = nullptr;
    ChartTabs* chart_tabs_ = nullptr;
    QWidget* header_card_ = nullptr;
    QScrollArea* header_scroll_ = nullptr;
    QWidget* header_body_ = nullptr;
    QBoxLayout* header_columns_ = nullptr;
    bool wide_ = false;
    // The page addresses of the snapshot on show, opened as they were at the click.
    std::string play_url_;
    std::string how_to_play_url_;
    std::string results_url_;
};

}  // namespace bv::shell
