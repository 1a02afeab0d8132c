#include "shell/panels/access_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/support/theme.h"
#include "shell/support/widget_factories.h"

namespace bv::shell {
AccessCard::AccessCard(QWidget* parent, UiImageCache& images, const std::string& summary) : QFrame(parent) {
    setObjectName("accessCard");
    setStyleSheet(frame_css("accessCard", CARD_BACKGROUND, 14, CARD_BORDER));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(
        make_icon_label(this, images, "Desktop Access", "match.png", 20, arial(15, true), TEXT_PRIMARY));
    access_summary_label_ = make_text_label(this, QString::fromStdString(summary), "accessSummaryLabel",
                                            arial(13), TEXT_PRIMARY, PANEL_PARAGRAPH);
    layout->addWidget(access_summary_label_);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    access_open_button_ = make_button(this, "Sign In", "accessOpenButton");
    access_sign_out_button_ = make_button(this, "Sign Out", "accessSignOutButton");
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
