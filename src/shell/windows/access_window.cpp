#include "shell/windows/access_window.h"

#include <memory>

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/support/action_errors.h"
#include "shell/support/dialog_provider.h"
#include "shell/support/screen_fit.h"
#include "shell/support/theme.h"
#include "shell/support/ui_images.h"
#include "shell/support/widget_factories.h"
#include "shell/support/window_support.h"

namespace bv::shell {
namespace {

std::string trimmed(const QLineEdit* entry) {
    return entry->text().trimmed().toStdString();
}

}  // namespace

AccessWindow::AccessWindow(QWidget* owner, UiImageCache& images, DialogProvider& dialogs, WriteQueue& writes,
                           std::filesystem::path access_file, bool has_accounts)
    : QWidget(owner),
      images_(images),
      dialogs_(dialogs),
      writes_(writes),
      access_file_(std::move(access_file)),
      has_accounts_(has_accounts) {
    setObjectName("accessWindow");
    init_secondary_window(this, app_title() + " Access", 540, 700, 500, 640, false);
    // The gate opens while the main window is hidden: a window of its own, tied to nothing.
    setWindowFlags(Qt::Window);
    build_content();
    apply_window_icon();
    show();
    bring_to_front();
    (has_accounts_ ? email_entry_ : name_entry_)->setFocus(Qt::OtherFocusReason);
}

void AccessWindow::build_content() {
    auto* outer = new QVBoxLayout(make_window_body(this));
    outer->setContentsMargins(18, 18, 18, 18);
    auto* frame = make_card(this, "accessFrame", ACCESS_FRAME_BACKGROUND, 18, ACCESS_FRAME_BORDER);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(26, 18, 26, 18);
    layout->setSpacing(8);
    if (auto* logo = make_image_label(frame, images_, "logo.png", 110))
        layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addWidget(make_text_label(frame, app_title(), "accessTitle", arial(24, true), TEXT_PRIMARY,
                                      {Wrap::None, 0, Qt::AlignCenter}));
    layout->addWidget(
        make_text_label(frame, has_accounts_ ? "Sign In To Your Desktop Access" : "Create The Owner Account",
                        "accessHeading", arial(18, true), ACCENT_GOLD, {Wrap::None, 0, Qt::AlignCenter}));
    auto* intro = make_text_label(
        frame,
        has_accounts_
            ? "Use your Ballvane account to unlock live data, vault tracking, exports, and future "
              "cloud-ready access."
            : "Set up the first owner account for this desktop. Passwords are stored locally with secure "
              "hashing.",
        "accessIntro", arial(13), TEXT_MUTED, {Wrap::Exactly, 380, Qt::AlignCenter});
    layout->addWidget(intro, 0, Qt::AlignHCenter);
    layout->addWidget(build_form(frame));
    submit_button_ =
        make_button(frame, has_accounts_ ? "Unlock Ballvane" : "Create Owner Account", "accessSubmitButton",
                    {.face = ACCENT_GOLD,
                     .hover = ACCENT_GOLD_HOVER,
                     .text_colour = TEXT_ON_ACCENT,
                     .height = 42,
                     .radius = 14,
                     .font_size = 15});
    connect(submit_button_, &QPushButton::clicked, this, [this] { submit(); });
    layout->addWidget(submit_button_);
    layout->addWidget(
        make_text_label(
            frame,
            "Desktop access is local in this release, so you can ship now and grow into full SaaS later.",
            "accessNote", arial(12), TEXT_NOTE, {Wrap::Exactly, 380, Qt::AlignCenter}),
        0, Qt::AlignHCenter);
    layout->addStretch(1);
    outer->addWidget(frame);
}

QWidget* AccessWindow::build_form(QWidget* parent) {
    auto* form = make_card(parent, "accessForm", ENTRY_BACKGROUND, 16, ENTRY_BORDER);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(4);
    if (!has_accounts_)
        name_entry_ = add_entry(form, "Display Name", "nameEntry", "Your name", false);
    email_entry_ = add_entry(form, "Email", "emailEntry", "you@example.com", false);
    password_entry_ = add_entry(form, "Password", "passwordEntry", "Password", true);
    if (!has_accounts_)
        confirm_entry_ = add_entry(form, "Confirm Password", "confirmEntry", "Confirm password", true);
    return form;
}

QLineEdit* AccessWindow::add_entry(QWidget* form, const QString& label, const QString& object_name,
                                   const QString& placeholder, bool masked) {
    form->layout()->addWidget(
        make_text_label(form, label, object_name + "Label", arial(13, true), TEXT_PRIMARY));
    auto* entry = new QLineEdit(form);
    entry->setObjectName(object_name);
    entry->setPlaceholderText(placeholder);
    entry->setAccessibleName(label);
    entry->setFixedHeight(36);
    entry->setFont(arial(13));
    if (masked) {
        entry->setEchoMode(QLineEdit::Password);
        entry->setStyleSheet(MASKED_ENTRY_CSS);
    }
    form->layout()->addWidget(entry);
    return entry;
}

void AccessWindow::submit() {
    if (!submit_button_->isEnabled())
        return;
    const std::string password = password_entry_->text().toStdString();
    if (!has_accounts_ && password != confirm_entry_->text().toStdString()) {
        dialogs_.show_error(this, app_title(), "Passwords do not match.");
        return;
    }
    submit_button_->setEnabled(false);
    setCursor(Qt::BusyCursor);
    auto account = std::make_shared<AccountView>();
    auto failure = std::make_shared<std::optional<std::string>>();
    writes_.run(
        [account, failure, password, email = trimmed(email_entry_),
         name = has_accounts_ ? std::string() : trimmed(name_entry_), file = access_file_,
         first_start = !has_accounts_] {
            *failure = capture_failure([&] {
                *account = first_start ? bootstrap_owner_account(name, email, password, file)
                                       : sign_in(email, password, file);
            });
        },
        [self = QPointer<AccessWindow>(this), account, failure] {
            if (self)
                self->finish_submit(*account, *failure);
        });
}

void AccessWindow::finish_submit(const AccountView& account, const std::optional<std::string>& failure) {
    submit_button_->setEnabled(true);
    unsetCursor();
    if (!report_failure(dialogs_, this, app_title(), failure))
        return;
    authenticated_ = true;
    QPointer<AccessWindow> self(this);
    emit authenticated(account);
    if (self)
        self->close();
}

void AccessWindow::close_app() {
    emit close_app_requested();
}

void AccessWindow::bring_to_front() {
    bring_window_to_front(this);
}

void AccessWindow::apply_window_icon() {
    set_window_icon(this);
}

void AccessWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (!authenticated_)
        close_app();
}

}  // namespace bv::shell
