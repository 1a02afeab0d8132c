#include "shell/app/splash_screen.h"

#include <algorithm>

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "maintenance/release_info.h"
#include "shell/support/theme.h"
#include "shell/support/timers.h"
#include "shell/support/ui_images.h"

namespace bv::shell {
namespace {

constexpr int SPLASH_SIZE = 560;
constexpr int PROGRESS_SCALE = 1000;

QLabel* centred_label(QWidget* parent, const QString& text, const char* name, const QFont& font,
                      const QString& colour, int wrap) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(colour.isEmpty() ? QString("background: transparent;") : text_css(colour));
    if (wrap > 0) {
        // A fixed width: a centred item narrower than its slot would get the height
        // of the slot's width and cut off its lower lines.
        label->setWordWrap(true);
        label->setFixedWidth(wrap);
    }
    return label;
}

}  // namespace

SplashScreen::SplashScreen(QWidget* owner, UiImageCache& images, int minimum_ms)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      step_interval_ms_(std::max(90, minimum_ms / static_cast<int>(PROGRESS_STEPS.size() + 2))) {
    setObjectName("startupSplash");
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(themed("#startupSplash { background: @SPLASH_BACKGROUND; }"));
    setFixedSize(SPLASH_SIZE, SPLASH_SIZE);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        move((size.width() - SPLASH_SIZE) / 2, (size.height() - SPLASH_SIZE) / 2);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* card = new QFrame(this);
    card->setObjectName("splashCard");
    card->setStyleSheet(frame_css("splashCard", SPLASH_CARD_BACKGROUND, 20, SPLASH_CARD_BORDER));
    outer->addWidget(card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 18, 24, 22);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignHCenter);
    if (auto logo = images.load_ui_image("logo.png", QSize(252, 252))) {
        auto* image = new QLabel(card);
        image->setObjectName("splashLogo");
        image->setPixmap(*logo);
        image->setFixedSize(252, 252);
        image->setStyleSheet("background: transparent;");
        layout->addWidget(image, 0, Qt::AlignHCenter);
    }
    layout->addWidget(
        centred_label(card,
                      "Updating live official data,\nsyncing history, and preparing your opening run...",
                      "splashMessage", arial(16), TEXT_DIM, 420),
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
    layout->addWidget(centred_label(card, "Powered by AI Analytics", "splashPowered", arial(19, true), {}, 0),
                      0, Qt::AlignHCenter);
    status_label_ = centred_label(card,
                                  QString("Preparing your dashboard. Please wait while %1 finishes loading.")
                                      .arg(QString::fromStdString(bv::get_app_display_name())),
                                  "splashStatus", arial(14, true), TEXT_SOFT, 400);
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
