#include <QApplication>
#include <QGuiApplication>
#include <QWindow>

#include "official/draw_clock.h"
#include "shell/app/app.h"
#include "shell/app/splash_screen.h"
#include "shell/support/screen_fit.h"
#include "shell/support/theme.h"
#include "shell/support/timers.h"

namespace bv::shell {
namespace {

constexpr const char* STARTUP_REFRESH_LABEL =
    "Updating live official data from The Lott before opening your dashboard.";
constexpr std::chrono::milliseconds STARTUP_AUTO_RUN_DELAY{40};
constexpr std::chrono::milliseconds ICON_REAPPLY_DELAY{80};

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
    if (startup_.state().started) {
        if (startup_.state().finished) {
            show();
            bring_forward(this);
        }
        return;
    }
    show_startup_splash();
    startup_.begin(selected_game());
    refresh_official_data(true);
    single_shot(this, std::chrono::milliseconds(STARTUP_SPLASH_MIN_MS),
                [this] { mark_startup_splash_complete(); });
}

void App::show_startup_splash() {
    auto* splash = new SplashScreen(this, ui_images, STARTUP_SPLASH_MIN_MS);
    startup_splash_ = splash;
    // The opening fetch and run are a wait the user can feel.
    splash->setCursor(Qt::BusyCursor);
    splash->show();
    splash->set_status(STARTUP_REFRESH_LABEL);
}

void App::mark_startup_splash_complete() {
    startup_.mark_splash_complete();
    maybe_finish_startup();
}

void App::mark_startup_official_data_ready(const std::string& game_name) {
    if (!startup_.mark_official_ready(game_name))
        return;
    if (startup_splash_) {
        const bool failed = live_.fetch_state(game_name).outcome == FetchState::Outcome::Failed;
        startup_splash_->set_status(
            failed ? "Live data could not be fetched. Preparing your opening dashboard..."
                   : "Live data synced. Preparing your opening dashboard...");
    }
    start_background_official_prefetch();
    start_startup_auto_run();
    maybe_finish_startup();
}

void App::start_startup_auto_run() {
    if (!startup_.take_auto_run())
        return;
    if (startup_splash_) {
        startup_splash_->set_status("Generating your opening run with the latest live data...");
        // The run holds the GUI thread; draw the text now so it shows meanwhile.
        startup_splash_->repaint();
    }
    single_shot(this, STARTUP_AUTO_RUN_DELAY, [this] { complete_startup_auto_run(); });
}

void App::complete_startup_auto_run() {
    try {
        // The startup ends once the run is logged: a log that fails skips the opening run.
        run([this](const std::optional<std::string>& log_failure) {
            if (log_failure)
                skip_startup_run(*log_failure);
            end_startup_auto_run();
        });
        return;
    } catch (const std::exception& error) {
        skip_startup_run(error.what());
    } catch (...) {
        skip_startup_run("unknown error");
    }
    end_startup_auto_run();
}

void App::skip_startup_run(const std::string& reason) {
    show_empty_state();
    set_status("Startup run skipped: " + reason);
}

void App::end_startup_auto_run() {
    startup_.mark_auto_run_complete();
    if (startup_splash_) {
        const bool failed =
            live_.fetch_state(startup_.state().game_name).outcome == FetchState::Outcome::Failed;
        startup_splash_->set_status(failed
                                        ? "Live data could not be fetched. Opening dashboard with the stored "
                                          "history..."
                                        : "Live data ready. Opening dashboard...");
    }
    maybe_finish_startup();
}

void App::maybe_finish_startup() {
    if (startup_.ready_to_finish())
        finish_startup();
}

void App::finish_startup() {
    if (!startup_.finish())
        return;
    if (startup_splash_) {
        startup_splash_->finish();
        startup_splash_ = nullptr;
    }
    show();
    if (auto_maximize_window) {
        if (has_window_manager()) {
            showMaximized();
        } else {
            // What a window manager gives a maximised window: the available area, frame included.
            const QRect area = available_area(this);
            move(area.topLeft());
            resize(area.marginsRemoved(frame_margins(this)).size());
        }
    }
    bring_forward(this);
    single_shot(this, ICON_REAPPLY_DELAY, [this] { apply_window_icon(); });
    // The start-up fetch and the prefetch have just asked for every game: the draw clock
    // takes over once their answers are in.
    next_draw_look_ = now() + RESULTS_RETRY_INTERVAL;
    schedule_draw_check();
    emit startup_finished();
}

}  // namespace bv::shell
