#pragma once

#include <string>

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace bv::shell {

class AccessCard;
class UiImageCache;
struct WorkspaceInfo;

// The sidebar's run choices as numbers ("0" in a menu reads as 0).
struct RunChoices {
    std::string game;
    int line_count = 0;
    int system_size = 0;
    int system_count = 0;
    bool systems_only = false;
};

// The left column: the brand card, the run controls with their cost line, the action
// buttons, the access card and the release and update lines. The run controls
// keep each other consistent here; every action goes out as a signal.
class Sidebar : public QFrame {
    Q_OBJECT
public:
    enum class Action {
        Generate,
        CheckNumbers,
        SaveRun,
        OpenVault,
        AccountAccess,
        ExportCsv,
        CheckUpdates,
        Backup,
        Restore,
        DrawHistory,
        ImportHistory,
        FillMissingDraws,
        Backtest,
        Refresh,
        Help,
    };
    Q_ENUM(Action)

    Sidebar(QWidget* parent, UiImageCache& images, const WorkspaceInfo& info,
            const std::string& access_summary);

    std::string selected_game() const;
    RunChoices run_choices() const;
    AccessCard& access_card() { return *access_card_; }

    void set_brand_title(const std::string& text);
    void set_update_summary(const std::string& text);

    // The run controls' own rules: the system sizes of the chosen game, the two system
    // menus following each other, and the cost line.
    void configure_system_game_options();
    std::string get_default_system_size(const std::string& game_name = {}) const;
    void on_system_size_change(const QString& value);
    void on_system_count_change(const QString& value);
    void update_cost();

signals:
    // The user chose a game; the system sizes and the cost line already follow it.
    void game_changed(const QString& game_name);
    void action_requested(bv::shell::Sidebar::Action action);

private:
    QWidget* build_brand_card(QWidget* parent, UiImageCache& images);
    void build_run_controls(QWidget* parent, QVBoxLayout* layout, UiImageCache& images);
    void build_action_buttons(QWidget* parent, QVBoxLayout* layout, UiImageCache& images);
    QWidget* build_pinned_row(UiImageCache& images);
    void on_game_change();

    QLabel* brand_title_label_ = nullptr;
    QComboBox* game_menu_ = nullptr;
    QComboBox* lines_menu_ = nullptr;
    QComboBox* systems_menu_ = nullptr;
    QComboBox* system_game_count_menu_ = nullptr;
    QCheckBox* system_only_checkbox_ = nullptr;
    QLabel* cost_label_ = nullptr;
    AccessCard* access_card_ = nullptr;
    QLabel* update_label_ = nullptr;
};

}  // namespace bv::shell
