#include "shell/panels/access_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/support/theme.h"
#include "shell/support/widget_factories.h"

namespace bv::shell {
namespace {

QPushButton* make_card_button(QWidget* parent, const QString& text, const char* name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedHeight(36);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(button_css(BUTTON_SECONDARY, BUTTON_SECONDARY_HOVER, TEXT_PRIMARY, 12, 13, false));
    return button;
}

}  // namespace

AccessCard::AccessCard(QWidget* parent, UiImageCache& images, const std::string& summary) : QFrame(parent) {
    setObjectName("accessCard");
    setStyleSheet(frame_css("accessCard", CARD_BACKGROUND, 14, CARD_BORDER));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(
        make_icon_label(this, images, "Desktop Access", "match.png", 20, arial(15, true), TEXT_PRIMARY));
    access_summary_label_ = new QLabel(QString::fromStdString(summary), this);
    access_summary_label_->setTextFormat(Qt::PlainText);
    access_summary_label_->setObjectName("accessSummaryLabel");
    access_summary_label_->setFont(arial(13));
    access_summary_label_->setStyleSheet(text_css(TEXT_PRIMARY));
    // Wrapped at the width the layout gives: the sidebar column keeps it near 220 pixels.
    access_summary_label_->setWordWrap(true);
    access_summary_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(access_summary_label_);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    access_open_button_ = make_card_button(this, "Sign In", "accessOpenButton");
    access_sign_out_button_ = make_card_button(this, "Sign Out", "accessSignOutButton");
    connect(access_open_button_, &QPushButton::clicked, this, &AccessCard::open_clicked);
    connect(access_sign_out_button_, &QPushButton::clicked, this, &AccessCard::sign_out_clicked);
    row->addWidget(access_open_button_, 1);
    row->addWidget(access_sign_out_button_, 1);
    layout->addLayout(row);
}

void AccessCard::set_access(const std::string& summary, bool signed_in) {
    access_summary_label_->setText(QString::fromStdString(summary));
    access_open_button_->setText(signed_in ? "Open Account" : "Sign In");
    access_sign_out_button_->setEnabled(signed_in);
}

}  // namespace bv::shell
