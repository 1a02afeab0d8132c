#include "shell/panels/win_banner.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "shell/support/theme.h"
#include "shell/support/widget_factories.h"

namespace bv::shell {

WinBanner::WinBanner(QWidget* parent) : QFrame(parent) {
    setObjectName("winBanner");
    setStyleSheet(frame_css("winBanner", WIN_BACKGROUND, 14, ACCENT_GOLD));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 10, 10);
    row->setSpacing(12);
    label_ = make_text_label(this, {}, "winBannerLabel", arial(15, true), WIN_TEXT, {.wrap = Wrap::ToLayout});
    row->addWidget(label_, 1);
    dismiss_button_ = make_button(
        this, "Dismiss", "winBannerDismiss",
        {.face = ACCENT_GOLD, .hover = ACCENT_GOLD_HOVER, .text_colour = TEXT_ON_ACCENT, .height = 32});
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
