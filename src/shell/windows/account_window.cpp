#include "shell/windows/account_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "shell/support/dashboard_text.h"
#include "shell/support/screen_fit.h"
#include "shell/support/theme.h"
#include "shell/support/ui_images.h"
#include "shell/support/widget_factories.h"
#include "shell/support/window_support.h"

namespace bv::shell {
namespace {

QString capitalized(std::string role) {
    if (role.empty())
        role = "member";
    QString text = QString::fromStdString(role);
    return text.left(1).toUpper() + text.mid(1);
}

QString card_title(const AccountView& account) {
    if (!account.display_name.empty())
        return QString::fromStdString(account.display_name);
    if (!account.email.empty())
        return QString::fromStdString(account.email);
    return "Account";
}

QString detail_line(const AccountView& account) {
    QStringList parts;
    if (!account.email.empty())
        parts << QString::fromStdString(account.email);
    parts << "Role: " + capitalized(account.role);
    if (!account.plan.empty())
        parts << "Plan: " + QString::fromStdString(account.plan);
    if (!account.last_signed_in_at.empty()) {
        parts << "Last sign-in: " + QString::fromStdString(format_timestamp(account.last_signed_in_at));
    }
    return parts.join(" | ");
}

}  // namespace

AccountWindow::AccountWindow(QWidget* owner, UiImageCache& images) : QWidget(owner), images_(images) {
    setObjectName("accountWindow");
    init_secondary_window(this, app_title() + " Account Access", 900, 760, 820, 660, true);
    close_on_escape(this);
    body_ = make_window_body(this);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);
    build_header();
    summary_label_ = make_text_label(this, "Loading account access...", "accountSummaryLabel", arial(13),
                                     TEXT_PRIMARY, {Wrap::AtMost, 760});
    layout->addWidget(summary_label_);
    auto* accounts = make_scroll_area(this, "accountsFrame", "accountsFrameBody",
                                      {.face = LIST_BACKGROUND, .border = ENTRY_BORDER, .radius = 10});
    accounts_frame_ = accounts->widget();
    accounts_layout_ = make_card_column(accounts_frame_);
    layout->addWidget(accounts, 1);
    apply_window_icon();
    show();
    bring_to_front();
}

void AccountWindow::build_header() {
    auto* header = make_header_card(this);
    add_member_button_ = make_button(
        header, "Add Member", "addMemberButton",
        {.face = ACCENT_GOLD, .hover = ACCENT_GOLD_HOVER, .text_colour = TEXT_ON_ACCENT, .height = 38});
    auto* refresh = make_button(header, "Refresh", "accountRefreshButton", {.height = 38});
    auto* sign_out = make_button(header, "Sign Out", "accountSignOutButton",
                                 {.face = BUTTON_SIGN_OUT, .hover = BUTTON_SIGN_OUT_HOVER, .height = 38});
    fill_logo_header(header, images_,
                     make_text_label(header, "Account Access", "accountHeading", arial(22, true),
                                     TEXT_PRIMARY, {Wrap::None, 0, Qt::AlignCenter}),
                     "Manage desktop access, keep track of who is signed in, and grow toward a "
                     "team-ready SaaS setup.",
                     "accountIntro", {add_member_button_, refresh, sign_out});
    connect(add_member_button_, &QPushButton::clicked, this, &AccountWindow::add_member_requested);
    connect(refresh, &QPushButton::clicked, this, &AccountWindow::refresh_requested);
    connect(sign_out, &QPushButton::clicked, this, &AccountWindow::sign_out_requested);
    static_cast<QVBoxLayout*>(body_->layout())->addWidget(header);
}

void AccountWindow::set_snapshot(const AccessSnapshot& snapshot) {
    const auto& current = snapshot.current_account;
    const QString name = current && !current->display_name.empty()
                             ? QString::fromStdString(current->display_name)
                             : QString("Not signed in");
    const QString email = current && !current->email.empty() ? QString::fromStdString(current->email)
                                                             : QString("No active session");
    const QString role = capitalized(current ? current->role : std::string());
    const QString plan =
        current && !current->plan.empty() ? QString::fromStdString(current->plan) : QString("Desktop Pro");
    const QString workspace = snapshot.workspace_name.empty()
                                  ? QString("Ballvane Desktop")
                                  : QString::fromStdString(snapshot.workspace_name);
    summary_label_->setText(
        QString("Workspace: %1\nCurrent access: %2 (%3)\nRole: %4 | Plan: %5 | Accounts on this "
                "desktop: %6")
            .arg(workspace, name, email, role, plan)
            .arg(snapshot.total_accounts));
    const bool may_manage = current && current->role == "owner";
    add_member_button_->setEnabled(may_manage);

    clear_layout(accounts_layout_);
    if (snapshot.accounts.empty()) {
        accounts_layout_->addWidget(make_text_label(accounts_frame_, "No accounts have been created yet.",
                                                    "noAccountsLabel", arial(13), TEXT_MUTED));
    }
    for (const auto& account : snapshot.accounts) {
        const bool is_current = account.is_current.value_or(current && account.id == current->id);
        accounts_layout_->addWidget(build_account_card(account, is_current, may_manage));
    }
    accounts_layout_->addStretch(1);
}

QWidget* AccountWindow::build_account_card(const AccountView& account, bool is_current, bool may_manage) {
    auto* card = make_card(accounts_frame_, "accountCard", CARD_BACKGROUND, 14, CARD_BORDER);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->addWidget(
        make_text_label(card, card_title(account), "accountCardTitle", arial(16, true), TEXT_PRIMARY), 1);
    header->addWidget(
        make_text_label(card, is_current ? QString("Current Session") : capitalized(account.role),
                        "accountCardBadge", arial(12, true), is_current ? ACCENT_GOLD : TEXT_MUTED));
    layout->addLayout(header);
    layout->addWidget(make_text_label(card, detail_line(account), "accountCardDetail", arial(12), TEXT_MUTED,
                                      {Wrap::AtMost, 620}));
    if (may_manage && !is_current) {
        auto* remove =
            make_button(card, "Remove Account", "removeAccountButton", {.height = 34, .font_size = 12});
        remove->setProperty("account_id", QString::fromStdString(account.id));
        remove->setFixedWidth(160);
        const std::string id = account.id;
        connect(remove, &QPushButton::clicked, this, [this, id] { emit remove_account_requested(id); });
        layout->addWidget(remove, 0, Qt::AlignLeft);
    }
    return card;
}

void AccountWindow::bring_to_front() {
    bring_window_to_front(this);
}

void AccountWindow::apply_window_icon() {
    set_window_icon(this);
}

}  // namespace bv::shell
