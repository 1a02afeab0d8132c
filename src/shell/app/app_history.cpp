// The draw history of the main window: the "Draw History" window, the import of a file,
// the backfill from the results service and the backtest over the stored draws.
#include <QProgressDialog>

#include "common/workspace.h"
#include "history/draw_records.h"
#include "history/game_history.h"
#include "shell/app/app.h"
#include "shell/panels/sidebar.h"
#include "shell/windows/backtest_window.h"
#include "shell/windows/draw_history_window.h"
#include "shell/windows/history_actions.h"

namespace bv::shell {

void App::open_draw_history() {
    GameHistory history = load_game_draw_records(current_workspace(), selected_game());
    if (history_window_) {
        history_window_->set_history(std::move(history));
        history_window_->bring_to_front();
        return;
    }
    history_window_ = new DrawHistoryWindow(this, std::move(history));
    connect(history_window_, &DrawHistoryWindow::fill_gaps_requested, this, [this] { fill_missing_draws(); });
}

void App::open_backtest() {
    const RunChoices choices = sidebar_->run_choices();
    if (backtest_window_) {
        backtest_window_->set_game(choices.game);
        backtest_window_->bring_to_front();
        return;
    }
    BacktestOptions options;
    options.game = choices.game;
    options.lines = choices.systems_only ? 0 : choices.line_count;
    options.system_size = choices.system_size;
    options.systems = choices.system_count;
    backtest_window_ = new BacktestWindow(this, options, post_to_window());
}

void App::import_history() {
    const std::string game = selected_game();
    const QString status = import_history_action(this, dialogs(), game);
    if (status.isEmpty())
        return;
    set_status(status.toStdString());
    reload_history(game);
}

void App::fill_missing_draws() {
    if (backfill_progress_) {
        backfill_progress_->show();
        backfill_progress_->raise();
        return;
    }
    const std::string game = selected_game();
    backfill_progress_ = start_fill_missing_draws(this, dialogs(), game, post_to_window(),
                                                  [this, game](const QString& status, bool added) {
                                                      set_status(status.toStdString());
                                                      if (added)
                                                          reload_history(game);
                                                  });
}

void App::reload_history(const std::string& game_name) {
    if (history_window_ && history_window_->game() == game_name)
        history_window_->set_history(load_game_draw_records(current_workspace(), game_name));
    // The charts of a run or check on show follow its game's new history; its cards stay.
    if (run_.run_game != game_name || !run_.analytics_context.has_data)
        return;
    const RuntimeHistory history =
        load_runtime_history(current_workspace(), game_name, live_.cached_latest_numbers(game_name));
    install_analytics_context(build_analytics_context(history.draws, history.history_numbers,
                                                      run_.last_results, run_.analytics_context.max_number));
}

}  // namespace bv::shell
