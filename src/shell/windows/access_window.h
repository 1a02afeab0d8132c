#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <QWidget>

#include "accounts/access_manager.h"
#include "shell/support/worker.h"

class QLineEdit;
class QPushButton;
class QLabel;

namespace bv::shell {

class DialogProvider;
class UiImageCache;

// The access gate: stands in front of the hidden main window until somebody has
// signed in or, on the first start, the owner account exists.
class AccessWindow : public QWidget {
    Q_OBJECT
public:
    // Its entries: "emailEntry", "passwordEntry" and, on the first start, "nameEntry" and
    // "confirmEntry"; its button "accessSubmitButton". The sign-in or the owner's
    // creation runs on `writes`: hashing and another process's lock on the store take time.
    AccessWindow(QWidget* owner, UiImageCache& images, DialogProvider& dialogs, WriteQueue& writes,
                 std::filesystem::path access_file, bool has_accounts);

    bool has_accounts() const { return has_accounts_; }
    // Disables the button until the store has answered; then lets the user in or shows why not.
    void submit();
    void close_app();
    void bring_to_front();
    void apply_window_icon();

signals:
    // Somebody was let in; the gate closes right after.
    void authenticated(const bv::AccountView& account);
    // The gate was closed before anybody was let in.
    void close_app_requested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_content();
    QWidget* build_form(QWidget* parent);
    QLineEdit* add_entry(QWidget* form, const QString& label, const QString& object_name,
                         const QString& placeholder, bool masked);
    void finish_submit(const AccountView& account, const std::optional<std::string>& failure);

    UiImageCache& images_;
    DialogProvider& dialogs_;
    WriteQueue& writes_;
    std::filesystem::path access_file_;
    bool has_accounts_;
    QLineEdit* name_entry_ = nullptr;  // first start only
    QLineEdit* email_entry_ = nullptr;
    QLineEdit* password_entry_ = nullptr;
    QLineEdit* confirm_entry_ = nullptr;  // first start only
    QPushButton* submit_button_ = nullptr;
    // Set once the gate has let somebody in: closing it then must not end the application.
    bool authenticated_ = false;
};

}  // namespace bv::shell
