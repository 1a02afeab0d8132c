#include "shell/app/splash_screen.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "maintenance/release_info.h"
#include "shell/support/screen_fit.h"
#include "shell/support/theme.h"
#include "shell/support/timers.h"
#include "shell/support/ui_images.h"
#include "shell/support/widget_factories.h"

namespace bv::shell {
namespace {

constexpr int SPLASH_SIZE = 560;
constexpr int PROGRESS_SCALE = 1000;

}  // namespace

SplashScreen::SplashScreen(QWidget* owner, UiImageCache& images, int minimum_ms)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      step_interval_ms_(std::max(90, minimum_ms / static_cast<int>(PROGRESS_STEPS.size() + 2))) {
    setObjectName("startupSplash");
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(themed("#startupSplash { background: @SPLASH_BACKGROUND; }"));
    setFixedSize(SPLASH_SIZE, SPLASH_SIZE);
    // Smaller on a screen that cannot hold it (its stretch gives way), centred on the
    // part of the screen the panels leave.
    keep_on_screen(this);
    QRect frame(QPoint(), size());
    frame.moveCenter(available_area(this).center());
    move(frame.topLeft());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* card = make_card(this, "splashCard", SPLASH_CARD_BACKGROUND, 20, SPLASH_CARD_BORDER);
    outer->addWidget(card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 18, 24, 22);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignHCenter);
    if (auto* logo = make_image_label(card, images, "logo.png", 252)) {
        logo->setObjectName("splashLogo");
        layout->addWidget(logo, 0, Qt::AlignHCenter);
    }
    layout->addWidget(
        make_text_label(card,
                        "Updating live official data,\nsyncing history, and preparing your opening run...",
                        "splashMessage", arial(16), TEXT_DIM, {Wrap::Exactly, 420, Qt::AlignCenter}),
        0, Qt::AlignHCenter);
    progress_bar_ = new QProgressBar(card);
    progress_bar_->setObjectName("splashProgress");
    progress_bar_->setRange(0, PROGRESS_SCALE);
    progress_bar_->setValue(0);
    progress_bar_->setTextVisible(false);
    progress_bar_->setFixedSize(360, 14);
    // Qt draws no rounding at all for a radius above half the height, so the bar's
    // corner radius of 8 is drawn as the 7 that 14 pixels can show.
    progress_bar_->setStyleSheet(
        themed("QProgressBar { background: @SPLASH_PROGRESS_TRACK; border: none; border-radius: 7px; }"
               "QProgressBar::chunk { background: @SELECTION_BACKGROUND; border-radius: 7px; }"));
    layout->addWidget(progress_bar_, 0, Qt::AlignHCenter);
    layout->addWidget(make_text_label(card, "Powered by AI Analytics", "splashPowered", arial(19, true),
                                      TEXT_PRIMARY, {Wrap::None, 0, Qt::AlignCenter}),
                      0, Qt::AlignHCenter);
    status_label_ =
        make_text_label(card,
                        QString("Preparing your dashboard. Please wait while %1 finishes loading.")
                            .arg(QString::fromStdString(bv::get_app_display_name())),
                        "splashStatus", arial(14, true), TEXT_SOFT, {Wrap::Exactly, 400, Qt::AlignCenter});
    status_history_.append(status_label_->text());
    layout->addWidget(status_label_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    single_shot(this, std::chrono::milliseconds(step_interval_ms_), [this] { advance_progress(); });
}

void SplashScreen::set_status(const QString& text) {
    status_label_->setText(text);
    status_history_.append(text);
}

double SplashScreen::progress() const {
    return static_cast<double>(progress_bar_->value()) / PROGRESS_SCALE;
}

void SplashScreen::advance_progress() {
    if (step_index_ >= PROGRESS_STEPS.size())
        return;
    progress_bar_->setValue(static_cast<int>(PROGRESS_STEPS[step_index_] * PROGRESS_SCALE));
    ++step_index_;
    // Owned by the splash: the animation stops when the splash is gone.
    single_shot(this, std::chrono::milliseconds(step_interval_ms_), [this] { advance_progress(); });
}

void SplashScreen::finish() {
    progress_bar_->setValue(PROGRESS_SCALE);
    close();
}

}  // namespace bv::shell
