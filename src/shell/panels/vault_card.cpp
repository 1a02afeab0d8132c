#include "shell/panels/vault_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/support/panel_layout.h"
#include "shell/support/theme.h"
#include "shell/support/widget_factories.h"

namespace bv::shell {

VaultCard::VaultCard(QWidget* parent, UiImageCache& images, const std::string& summary) : QFrame(parent) {
    setObjectName("vaultCard");
    setStyleSheet(frame_css("vaultCard", CARD_BACKGROUND, 14, CARD_BORDER));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(8);
    layout->addWidget(
        make_icon_label(this, images, "My Line Vault", "results.png", 22, arial(16, true), TEXT_PRIMARY));
    layout->addWidget(
        make_text_label(this, "Save your favorite lines and let live refreshes auto-check them for you.",
                        "vaultNote", arial(12), TEXT_MUTED, PANEL_PARAGRAPH));
    vault_summary_label_ = make_text_label(this, QString::fromStdString(summary), "vaultSummaryLabel",
                                           arial(13), TEXT_PRIMARY, PANEL_PARAGRAPH);
    layout->addWidget(vault_summary_label_);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* open = make_button(this, "Open Vault", "vaultOpenButton");
    set_button_icon(open, images, "results.png");
    auto* save = make_button(this, "Save Run", "vaultSaveButton");
    set_button_icon(save, images, "export.png");
    connect(open, &QPushButton::clicked, this, &VaultCard::open_vault_clicked);
    connect(save, &QPushButton::clicked, this, &VaultCard::save_run_clicked);
    row->addWidget(open, 1);
    row->addWidget(save, 1);
    layout->addLayout(row);
}

void VaultCard::set_summary(const std::string& summary) {
    vault_summary_label_->setText(QString::fromStdString(summary));
}

}  // namespace bv::shell
