#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "vault/vault_manager.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace bv::shell {

class UiImageCache;

// "My Line Vault": the saved lines of one game and the route board of their checks.
class VaultWindow : public QWidget {
    Q_OBJECT
public:
    // A lane entry: title over detail.
    using LaneEntry = std::pair<std::string, std::string>;

    // Its parts: "vaultTitleLabel", "vaultSummaryLabel", the buttons "vaultSaveButton" and
    // "vaultRefreshButton", and the tabs "vaultTabs" with "savedLinesFrame" (a
    // "savedLineCard" per line) and "trackerFrame" (the route board's "boardCard"s).
    VaultWindow(QWidget* owner, UiImageCache& images, const std::string& game_name);

    void set_vault_data(const std::string& game_name, const VaultSnapshot& snapshot,
                        const std::string& summary_text,
                        const std::vector<TrackedResult>& recent_updates = {});
    void bring_to_front();
    void apply_window_icon();

    const std::string& game_name() const { return game_name_; }

signals:
    // "Save Current Run".
    void save_run_requested();
    void delete_line_requested(const std::string& saved_line_id);
    // "Refresh Vault".
    void refresh_requested();

private:
    // Holds the window's content and scrolls it when the screen makes the window small.
    QWidget* body_ = nullptr;
    void render_route_board(const VaultSnapshot& snapshot, const std::vector<TrackedResult>& recent_updates);
    QLabel* add_fact_pill(QWidget* parent, const QString& text, const QString& fill,
                          const QString& text_colour);
    // The card's body, a column below its title and accent bar.
    QWidget* build_board_card(QWidget* parent, const QString& title, const QString& accent,
                              const std::string& icon_name = "chart.png");
    QWidget* add_board_lane(QWidget* parent, const QString& lane_title, const std::vector<LaneEntry>& entries,
                            const QString& empty_text, const QString& accent,
                            const std::string& icon_name = "results.png");
    void build_header();
    void build_tabs();
    QWidget* build_saved_line_card(const SavedLineSummary& summary);

    UiImageCache& images_;
    std::string game_name_;
    QLabel* title_label_ = nullptr;
    QLabel* summary_label_ = nullptr;
    QTabWidget* tabview_ = nullptr;
    QWidget* saved_lines_frame_ = nullptr;
    QWidget* tracker_frame_ = nullptr;
};

}  // namespace bv::shell
