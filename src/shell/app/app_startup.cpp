#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "shell/app/app.h"
#include "shell/app/splash_screen.h"
#include "shell/support/theme.h"

namespace bv::shell {
namespace {

constexpr const char* STARTUP_REFRESH_LABEL =
    "Updating live official data from The Lott before opening your dashboard.";
constexpr int STARTUP_AUTO_RUN_DELAY_MS = 40;
constexpr int ICON_REAPPLY_DELAY_MS = 80;

// The offscreen and minimal platforms have no window manager: no maximised state to
// ask for and no stacking order to raise in.
bool has_window_manager() {
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

void bring_forward(QWidget* window) {
    if (!has_window_manager())
        return;
    window->raise();
    window->activateWindow();
}

}  // namespace

void App::start_authenticated_experience() {
    refresh_access_ui();
    if (_startup_started) {
        if (_startup_finished) {
            show();
            bring_forward(this);
        }
        return;
    }
    _startup_started = true;
    show_startup_splash();
    _startup_game_name = selected_game();
    refresh_official_data(true);
    QTimer::singleShot(STARTUP_SPLASH_MIN_MS, this, [this] { mark_startup_splash_complete(); });
}

void App::show_startup_splash() {
    auto* splash = new SplashScreen(this, STARTUP_SPLASH_MIN_MS);
    startup_splash = splash;
    splash->show();
    splash->set_status(STARTUP_REFRESH_LABEL);
}

void App::mark_startup_splash_complete() {
    _startup_splash_complete = true;
    maybe_finish_startup();
}

void App::mark_startup_official_data_ready(const std::string& game_name) {
    if (_startup_official_ready || game_name != _startup_game_name)
        return;
    _startup_official_ready = true;
    if (startup_splash)
        startup_splash->set_status("Live data synced. Preparing your opening dashboard...");
    start_background_official_prefetch();
    start_startup_auto_run();
    maybe_finish_startup();
}

void App::start_startup_auto_run() {
    if (!_startup_official_ready || !_startup_auto_run_pending)
        return;
    _startup_auto_run_pending = false;
    if (startup_splash) {
        startup_splash->set_status("Generating your opening run with the latest live data...");
        // The run holds the GUI thread; draw the text now so it shows meanwhile.
        startup_splash->repaint();
    }
    QTimer::singleShot(STARTUP_AUTO_RUN_DELAY_MS, this, [this] { complete_startup_auto_run(); });
}

void App::complete_startup_auto_run() {
    try {
        run();
    } catch (const std::exception& error) {
        show_empty_state();
        set_status(std::string("Startup run skipped: ") + error.what());
    } catch (...) {
        show_empty_state();
        set_status("Startup run skipped: unknown error");
    }
    _startup_auto_run_complete = true;
    if (startup_splash)
        startup_splash->set_status("Live data ready. Opening dashboard...");
    maybe_finish_startup();
}

bool App::is_startup_ready(bool splash_complete, bool official_ready, bool auto_run_complete,
                           bool startup_finished) {
    return splash_complete && official_ready && auto_run_complete && !startup_finished;
}

void App::maybe_finish_startup() {
    if (is_startup_ready(_startup_splash_complete, _startup_official_ready, _startup_auto_run_complete,
                         _startup_finished)) {
        finish_startup();
    }
}

void App::finish_startup() {
    if (_startup_finished)
        return;
    _startup_finished = true;
    if (startup_splash) {
        startup_splash->finish();
        startup_splash = nullptr;
    }
    show();
    if (auto_maximize_window) {
        if (has_window_manager()) {
            showMaximized();
        } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // move() places the frame, setGeometry() would place the client area.
            move(0, 0);
            resize(screen->size());
        }
    }
    bring_forward(this);
    QTimer::singleShot(ICON_REAPPLY_DELAY_MS, this, [this] { apply_window_icon(); });
    emit startup_finished();
}

}  // namespace bv::shell
