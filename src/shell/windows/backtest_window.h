#pragma once

#include <atomic>
#include <memory>

#include <QWidget>

#include "shell/support/worker.h"
#include "workflows/backtest.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace bv::shell {

// "Backtest": how the generator's picks would have done on the game's past draws beside
// uniformly random lines, as a table per division, a chart of hits against expectation
// and of cost against winnings. The backtest runs on a worker; the progress bar follows
// it and "Cancel" stops it after the draw in hand.
class BacktestWindow : public QWidget {
    Q_OBJECT
public:
    // `choices` fills the controls (the sidebar's game and run choices); `post` carries
    // the worker's calls back to the GUI thread.
    BacktestWindow(QWidget* owner, const BacktestOptions& choices, PostToGui post);
    ~BacktestWindow() override;

    // Takes another game (the sidebar's) unless a backtest is running.
    void set_game(const std::string& game);
    void bring_to_front();
    bool running() const { return task_ != nullptr; }
    // Starts a backtest of the controls' choices; a refused choice shows in the summary.
    // The controls are named "backtestGameMenu", "backtestDrawsEntry", "backtestLinesMenu",
    // "backtestSystemSizeMenu", "backtestSystemsMenu", "backtestSeedEntry",
    // "backtestDividendsBox", "backtestRunButton" and "backtestCancelButton"; the outcome
    // shows in "backtestProgress", "backtestSummaryLabel", "backtestTable" and
    // "backtestChartFrame".
    void start();
    void cancel();

signals:
    // A backtest ended: shown, failed or cancelled.
    void backtest_finished();

private:
    // Holds the window's content and scrolls it when the screen makes the window small.
    QWidget* body_ = nullptr;
    // Shared with the worker, which only reads `cancelled`; `window` is read and cleared
    // on the GUI thread alone, so the worker never touches the window or a pointer to it.
    struct Task {
        std::atomic<bool> cancelled{false};
        BacktestWindow* window = nullptr;
    };

    void build_controls(QWidget* parent);
    void configure_system_sizes();
    BacktestOptions options_from_controls() const;
    void show_progress(std::size_t done, std::size_t total);
    void show_report(const BacktestReport& report);
    void show_failure(const QString& message);
    void end_task();

    PostToGui post_;
    std::shared_ptr<Task> task_;
    QComboBox* game_menu_ = nullptr;
    QSpinBox* draws_entry_ = nullptr;
    QComboBox* lines_menu_ = nullptr;
    QComboBox* system_size_menu_ = nullptr;
    QComboBox* systems_menu_ = nullptr;
    QLineEdit* seed_entry_ = nullptr;
    QCheckBox* dividends_box_ = nullptr;
    QPushButton* run_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QLabel* summary_label_ = nullptr;
    QTableWidget* divisions_table_ = nullptr;
    QWidget* chart_frame_ = nullptr;
};

}  // namespace bv::shell
