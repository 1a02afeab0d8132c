#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QPointer>

#include "accounts/access_manager.h"
#include "common/json_document.h"
#include "common/records.h"
#include "insights/analytics.h"
#include "insights/draw_dna.h"
#include "shell/support/dialog_provider.h"
#include "shell/support/ui_images.h"
#include "vault/vault_manager.h"
#include "workflows/run_report.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;

namespace bv::shell {

class AccessWindow;
class AccountWindow;
class HelpWindow;
class NumberCheckWindow;
class OfficialMailbox;
class VaultWindow;
struct HelpSection;
class SplashScreen;

// Fetches one game's official record and appends its latest result to the workbook,
// on a worker thread. It may throw; the worker then builds the error form.
using OfficialFetch = std::function<OfficialGameData(const std::string& game_name)>;

struct AppServices {
    // The boxes and dialogs; null gives the toolkit's own.
    std::shared_ptr<DialogProvider> dialogs;
    // The official fetch; empty gives the core's fetch-and-append.
    OfficialFetch fetch_official_data;
    // False leaves the hand-over at the end of construction to the caller (tests).
    bool begin_session = true;
};

// The flags of the startup sequence, for reading.
struct StartupState {
    bool started = false;
    bool splash_complete = false;
    bool official_ready = false;
    bool auto_run_pending = true;
    bool auto_run_complete = false;
    bool finished = false;
    bool prefetch_started = false;
    std::string game_name;
};

// The main window: builds the dashboard, holds the running application's state and
// carries the actions of every subsystem.
class App : public QMainWindow {
    Q_OBJECT
public:
    explicit App(AppServices services = {});
    ~App() override;

    // ---- state of the running application
    std::vector<RunResult> last_results;
    std::optional<RunDnaReport> last_run_dna;
    std::vector<DnaCard> last_run_dna_cards;
    std::map<std::string, OfficialGameData> live_game_cache;
    std::string current_official_snapshot = "Refreshing official The Lott data...";
    std::string current_analytics_snapshot = START_ANALYTICS_SNAPSHOT;
    std::string current_snapshot_game;
    std::string current_site_time;
    std::string current_headline;
    std::string current_offer_label;
    std::string current_draw_schedule;
    Numbers current_latest_numbers;
    std::string current_play_url;
    std::string current_how_to_play_url;
    std::string current_results_url;
    std::string app_version;
    std::string platform_key;
    std::string platform_label;
    std::filesystem::path runtime_root;
    std::filesystem::path access_file;
    std::filesystem::path vault_file;
    UiImageCache ui_images;
    QPointer<HelpWindow> help_window;
    QPointer<NumberCheckWindow> check_window;
    QPointer<VaultWindow> vault_window;
    QPointer<AccessWindow> access_window;
    QPointer<AccountWindow> account_window;
    QPointer<SplashScreen> startup_splash;
    bool auto_maximize_window = false;
    AnalyticsContext analytics_context = empty_analytics_context();
    std::string current_vault_summary = "No saved lines yet.";
    std::string current_access_summary = "Sign in to unlock desktop access.";
    std::string current_update_summary = "Updates not checked yet.";
    std::optional<AccountView> current_account;

    // ---- widgets other windows and actions reach
    QLabel* brand_title_label = nullptr;
    QComboBox* game_menu = nullptr;
    QComboBox* lines_menu = nullptr;
    QComboBox* systems_menu = nullptr;
    QComboBox* system_game_count_menu = nullptr;
    QCheckBox* system_only_checkbox = nullptr;
    QLabel* cost_label = nullptr;
    QPushButton* generate_button = nullptr;
    QPushButton* check_numbers_button = nullptr;
    QPushButton* save_run_button = nullptr;
    QPushButton* line_vault_button = nullptr;
    QPushButton* account_access_button = nullptr;
    QPushButton* export_button = nullptr;
    QPushButton* updates_button = nullptr;
    QPushButton* backup_button = nullptr;
    QPushButton* restore_button = nullptr;
    QPushButton* refresh_button = nullptr;
    QPushButton* help_button = nullptr;
    QLabel* access_summary_label = nullptr;
    QPushButton* access_open_button = nullptr;
    QPushButton* access_sign_out_button = nullptr;
    QLabel* release_label = nullptr;
    QLabel* update_label = nullptr;
    QLabel* status_label = nullptr;

    QScrollArea* results_scroll = nullptr;
    QWidget* results_frame = nullptr;
    QLabel* snapshot_meta_label = nullptr;
    QLabel* hero_live_badge = nullptr;
    QLabel* hero_game_label = nullptr;
    QLabel* hero_headline_label = nullptr;
    QLabel* hero_offer_label = nullptr;
    QLabel* hero_schedule_label = nullptr;
    QWidget* hero_numbers_frame = nullptr;
    QPushButton* open_play_button = nullptr;
    QPushButton* open_rules_button = nullptr;
    QPushButton* open_results_button = nullptr;
    QLabel* vault_summary_label = nullptr;
    QPushButton* vault_open_button = nullptr;
    QPushButton* vault_save_button = nullptr;
    QLabel* analytics_summary_label = nullptr;
    QTabWidget* chart_tabs = nullptr;
    std::map<std::string, QWidget*> chart_tab_frames;

    DialogProvider& dialogs() { return *dialogs_; }
    StartupState startup_state() const;
    int official_request_id() const { return _official_request_id; }
    const std::set<std::string>& rendered_chart_tabs() const { return _rendered_chart_tabs; }

    // ---- window and theme
    std::optional<QPixmap> load_ui_image(const std::string& file_name, QSize size);
    void apply_window_icon();
    // A text with its icon on the left (no icon when the file is missing).
    QWidget* make_icon_label(QWidget* parent, const QString& text, const std::string& icon_file,
                             int icon_size, const QFont& font, const QString& colour);
    QWidget* make_sidebar_label(QWidget* parent, const QString& text, const std::string& icon_file);
    QPushButton* make_action_button(QWidget* parent, const QString& text, std::function<void()> action,
                                    const std::string& icon_file, const QString& face = {},
                                    const QString& hover = {}, const QString& text_colour = {});
    QPushButton* make_panel_button(QWidget* parent, const QString& text, std::function<void()> action,
                                   const std::string& icon_file);
    // The user has been let in: today straight into the startup sequence.
    void begin_session();

    // ---- sidebar
    std::string selected_game() const;
    bool system_only_var() const;
    void configure_system_game_options();
    std::string get_default_system_size(const std::string& game_name = {}) const;
    void on_system_size_change(const QString& value);
    void on_system_count_change(const QString& value);
    void on_game_change(const QString& value);
    void update_cost();
    void set_status(const std::string& text);

    // ---- dashboard
    void clear_frame(QWidget* frame);
    void render_snapshot();
    void render_hero_numbers();
    void render_hero_number_group(QWidget* parent, const QString& label, const Numbers& numbers,
                                  const QString& chip_colour);
    void show_empty_state();
    void add_section(const std::string& title, const std::string& icon_file = {});
    void add_result_card(const std::string& title, const std::string& result_type, const Numbers& numbers,
                         std::optional<int> score, const std::string& bonus_label = {},
                         const Numbers& bonus_numbers = {});
    void add_insight_card(const std::string& title, const std::string& body,
                          const std::string& icon_file = "results.png");
    void open_external_link(const std::string& address);

    // ---- runs, insights and charts
    // Throws when a step fails part-way; what was shown by then stays.
    void run();
    // The "Generate Picks" button: a run whose failures are not shown.
    void generate_picks();
    // Shows a run or check as its sections and cards, in order.
    void render_report(const RunReport& report);
    std::string get_active_chart_tab_name() const;
    void render_chart_tab(const std::optional<std::string>& tab_name = std::nullopt);
    void poll_chart_tab_selection();
    void set_analytics_context(const Draws& draws, const Numbers& historical_numbers,
                               const std::vector<RunResult>& results, int max_number);
    void install_analytics_context(AnalyticsContext context);
    void set_analytics_snapshot(const std::string& text);
    void export_run_csv();

    // ---- vault card
    void refresh_vault_ui(const std::string& game_name = {},
                          const std::vector<TrackedResult>& recent_updates = {});
    std::vector<TrackedResult> process_vault_tracking(const std::string& game_name,
                                                      const OfficialGameData& official_data);

    // ---- secondary windows and their actions (app_actions.cpp)
    std::string build_access_summary_text(const std::optional<AccessSnapshot>& snapshot = std::nullopt);
    void refresh_access_ui();
    void show_access_gate();
    void on_account_authenticated(const std::optional<AccountView>& account);
    void close_secondary_windows();
    void open_account_access();
    void prompt_add_member_account();
    void remove_account(const std::string& account_id);
    void sign_out_current_account();
    // The gate was closed: the application ends.
    void close_application();
    void open_vault();
    void save_current_run_to_vault();
    void delete_vault_line(const std::string& saved_line_id);
    void open_number_check();
    void run_number_check(const std::string& game_name, const std::string& main_text,
                          const std::string& powerball_text);
    std::vector<HelpSection> build_help_text();
    void open_help();
    void backup_workspace();
    void restore_workspace();
    void check_for_updates_action();
    void set_update_summary(const std::string& text);

    // ---- live official data
    void refresh_official_data(bool force = false);
    void apply_official_data(const OfficialGameData& data);
    void start_background_official_prefetch();

    // ---- startup sequence
    void start_authenticated_experience();
    void show_startup_splash();
    void mark_startup_splash_complete();
    void mark_startup_official_data_ready(const std::string& game_name);
    void start_startup_auto_run();
    void complete_startup_auto_run();
    static bool is_startup_ready(bool splash_complete, bool official_ready, bool auto_run_complete,
                                 bool startup_finished = false);
    void maybe_finish_startup();
    void finish_startup();

signals:
    // Closing the access gate asked the application to end.
    void application_close_requested();
    // A foreground fetch or a prefetch record reached the window (cached).
    void official_data_stored(const QString& game_name);
    // The startup sequence ended: the splash is gone and the window shown.
    void startup_finished();

private slots:
    // A fetch worker left a record in the mailbox.
    void deliver_official_mail();

private:
    void build_sidebar();
    // Wires the sidebar and vault card buttons to the secondary windows' actions.
    void connect_secondary_actions();
    QWidget* build_brand_card(QWidget* parent);
    void build_run_controls(QWidget* parent, QVBoxLayout* layout);
    void build_action_buttons(QWidget* parent, QVBoxLayout* layout);
    QWidget* build_access_card(QWidget* parent);
    void build_content();
    QWidget* build_snapshot_header(QWidget* parent);
    QWidget* build_hero_card(QWidget* parent);
    QWidget* build_link_row(QWidget* parent);
    QWidget* build_vault_card(QWidget* parent);
    QWidget* build_analytics_card(QWidget* parent);
    QWidget* build_chart_tabs(QWidget* parent);
    void append_to_results(QWidget* widget);
    void schedule_chart_poll();

    void _fetch_official_data_worker(const std::string& game_name, int request_id);
    void _complete_official_fetch(const std::string& game_name, int request_id, const OfficialGameData& data);
    void _prefetch_official_data_worker(const std::vector<std::string>& games);
    void _store_prefetched_official_data(const std::string& game_name, const OfficialGameData& data);
    void store_in_cache(const std::string& game_name, const OfficialGameData& data);

    std::shared_ptr<DialogProvider> dialogs_;
    OfficialFetch fetch_official_data_;
    std::shared_ptr<OfficialMailbox> mailbox_;

    int _official_request_id = 0;
    std::set<std::string> _rendered_chart_tabs;
    std::optional<std::string> _last_chart_tab_name;
    std::string _startup_game_name;
    bool _startup_splash_complete = false;
    bool _startup_official_ready = false;
    bool _startup_finished = false;
    bool _startup_started = false;
    bool _startup_prefetch_started = false;
    bool _startup_auto_run_complete = false;
    bool _startup_auto_run_pending = true;
    QVBoxLayout* results_layout_ = nullptr;
    // Hidden parent of cleared widgets until their deferred deletion.
    QWidget* retired_widgets_ = nullptr;
};

}  // namespace bv::shell
