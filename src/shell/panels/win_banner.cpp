#include "shell/panels/win_banner.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "shell/support/theme.h"

namespace bv::shell {

WinBanner::WinBanner(QWidget* parent) : QFrame(parent) {
    setObjectName("winBanner");
    setStyleSheet(frame_css("winBanner", WIN_BACKGROUND, 14, ACCENT_GOLD));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 10, 10);
    row->setSpacing(12);
    label_ = new QLabel(this);
    label_->setObjectName("winBannerLabel");
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setFont(arial(15, true));
    label_->setStyleSheet(text_css(WIN_TEXT));
    row->addWidget(label_, 1);
    dismiss_button_ = new QPushButton("Dismiss", this);
    dismiss_button_->setObjectName("winBannerDismiss");
    dismiss_button_->setFont(arial(13, true));
    dismiss_button_->setStyleSheet(button_css(ACCENT_GOLD, ACCENT_GOLD_HOVER, TEXT_ON_ACCENT, 12, 13, false));
    dismiss_button_->setFixedHeight(32);
    row->addWidget(dismiss_button_, 0, Qt::AlignTop);
    connect(dismiss_button_, &QPushButton::clicked, this, &WinBanner::dismiss);
    hide();
}

void WinBanner::show_wins(const std::vector<WinNotice>& wins) {
    for (const auto& win : wins) {
        const std::string key = win_key(win);
        if (std::find(keys_.begin(), keys_.end(), key) != keys_.end())
            continue;
        keys_.push_back(key);
        lines_.push_back(win.text);
    }
    if (lines_.empty())
        return;
    QStringList lines;
    for (const auto& line : lines_)
        lines << QString::fromStdString(line);
    label_->setText(lines.join('\n'));
    show();
}

void WinBanner::dismiss() {
    keys_.clear();
    lines_.clear();
    label_->clear();
    hide();
    emit dismissed();
}

QString WinBanner::text() const {
    return label_->text();
}

}  // namespace bv::shell
