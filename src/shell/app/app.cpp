#include "shell/app/app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/app_paths.h"
#include "maintenance/release_info.h"
#include "shell/app/splash_screen.h"
#include "shell/app/window_mode.h"
#include "shell/state/official_mailbox.h"
#include "shell/support/theme.h"
#include "workflows/fetch_official.h"

namespace bv::shell {

App::App(AppServices services)
    : dialogs_(services.dialogs ? std::move(services.dialogs) : std::make_shared<QtDialogProvider>()),
      fetch_official_data_(services.fetch_official_data
                               ? std::move(services.fetch_official_data)
                               : OfficialFetch([](const std::string& game) {
                                     return fetch_and_persist_official_data(
                                         game, official_sources_from_environment(), default_http_client());
                                 })),
      mailbox_(std::make_shared<OfficialMailbox>(this)) {
    setObjectName("mainWindow");
    setWindowTitle(QString::fromStdString(bv::get_app_display_name()));
    resize(APP_WIDTH, APP_HEIGHT);
    setMinimumSize(APP_MIN_WIDTH, APP_MIN_HEIGHT);
    setStyleSheet(QString("QMainWindow#mainWindow { background: %1; }").arg(APP_BACKGROUND));

    app_version = bv::get_app_version();
    platform_key = bv::get_platform_key();
    platform_label = bv::get_platform_label();
    runtime_root = bv::runtime_base_path();
    access_file = bv::runtime_path({"account_access.json"});
    vault_file = bv::runtime_path({"line_vault.json"});
    auto_maximize_window = should_auto_maximize_main_window();

    hide();
    apply_window_icon();
    auto* central = new QWidget(this);
    central->setObjectName("centralArea");
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    setCentralWidget(central);
    build_sidebar();
    build_content();
    connect_secondary_actions();

    refresh_access_ui();
    refresh_vault_ui();
    update_cost();
    render_snapshot();
    show_empty_state();
    schedule_chart_poll();
    if (services.begin_session)
        begin_session();
}

App::~App() {
    mailbox_->close();
}

StartupState App::startup_state() const {
    StartupState state;
    state.started = _startup_started;
    state.splash_complete = _startup_splash_complete;
    state.official_ready = _startup_official_ready;
    state.auto_run_pending = _startup_auto_run_pending;
    state.auto_run_complete = _startup_auto_run_complete;
    state.finished = _startup_finished;
    state.prefetch_started = _startup_prefetch_started;
    state.game_name = _startup_game_name;
    return state;
}

std::optional<QPixmap> App::load_ui_image(const std::string& file_name, QSize size) {
    return ui_images.load_ui_image(file_name, size);
}

void App::apply_window_icon() {
    set_window_icon(this);
}

namespace {

void put_icon(App& app, QPushButton* button, const std::string& icon_file, int size) {
    if (auto pixmap = app.load_ui_image(icon_file, QSize(size, size))) {
        button->setIcon(QIcon(*pixmap));
        button->setIconSize(QSize(size, size));
    }
}

}  // namespace

QWidget* App::make_icon_label(QWidget* parent, const QString& text, const std::string& icon_file,
                              int icon_size, const QFont& font, const QString& colour) {
    auto* row = new QWidget(parent);
    row->setObjectName("iconLabel");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (!icon_file.empty()) {
        if (auto pixmap = load_ui_image(icon_file, QSize(icon_size, icon_size))) {
            auto* icon = new QLabel(row);
            icon->setObjectName("iconImage");
            icon->setPixmap(*pixmap);
            icon->setFixedSize(icon_size, icon_size);
            icon->setStyleSheet("background: transparent;");
            layout->addWidget(icon);
        }
    }
    auto* label = new QLabel(text, row);
    label->setObjectName("iconText");
    label->setFont(font);
    label->setStyleSheet(text_css(colour));
    layout->addWidget(label, 1);
    return row;
}

QWidget* App::make_sidebar_label(QWidget* parent, const QString& text, const std::string& icon_file) {
    return make_icon_label(parent, text, icon_file, 20, arial(14, true), TEXT_PRIMARY);
}

QPushButton* App::make_action_button(QWidget* parent, const QString& text, std::function<void()> action,
                                     const std::string& icon_file, const QString& face, const QString& hover,
                                     const QString& text_colour) {
    auto* button = new QPushButton(text, parent);
    button->setFixedHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(button_css(
        face.isEmpty() ? QString(ACCENT_MUTED) : face, hover.isEmpty() ? QString("#4a5668") : hover,
        text_colour.isEmpty() ? QString(TEXT_PRIMARY) : text_colour, 14, 14, true));
    put_icon(*this, button, icon_file, 20);
    if (action)
        connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}

QPushButton* App::make_panel_button(QWidget* parent, const QString& text, std::function<void()> action,
                                    const std::string& icon_file) {
    auto* button = new QPushButton(text, parent);
    button->setFixedHeight(36);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(button_css("#24344a", "#314660", TEXT_PRIMARY, 12, 13, false));
    put_icon(*this, button, icon_file, 18);
    if (action)
        connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}

}  // namespace bv::shell
