#pragma once

#include <array>

#include <QStringList>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace bv::shell {

class UiImageCache;

// The borderless, always-on-top window of the startup sequence.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<double, 9> PROGRESS_STEPS = {0.08, 0.18, 0.32, 0.46, 0.58,
                                                             0.68, 0.79, 0.88, 0.95};

    SplashScreen(QWidget* owner, UiImageCache& images, int minimum_ms);

    void set_status(const QString& text);
    void advance_progress();
    // The bar jumps to the end and the window is destroyed.
    void finish();

    int step_interval_ms() const { return step_interval_ms_; }
    std::size_t next_step() const { return step_index_; }
    double progress() const;
    // Every status the splash has shown, the first one included, in order.
    const QStringList& status_history() const { return status_history_; }

private:
    QProgressBar* progress_bar_ = nullptr;
    QLabel* status_label_ = nullptr;
    QStringList status_history_;
    std::size_t step_index_ = 0;
    int step_interval_ms_;
};

}  // namespace bv::shell
