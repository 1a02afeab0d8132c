#pragma once

#include <filesystem>
#include <functional>

#include <QWidget>

#include "accounts/access_manager.h"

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
    using Authenticated = std::function<void(const AccountView&)>;

    AccessWindow(QWidget* owner, UiImageCache& images, DialogProvider& dialogs,
                 std::filesystem::path access_file, bool has_accounts, Authenticated on_authenticated,
                 std::function<void()> on_close_app);

    bool has_accounts() const { return has_accounts_; }
    void submit();
    void close_app();
    void bring_to_front();
    void apply_window_icon();

    QLineEdit* name_entry = nullptr;  // first start only
    QLineEdit* email_entry = nullptr;
    QLineEdit* password_entry = nullptr;
    QLineEdit* confirm_entry = nullptr;  // first start only
    QPushButton* submit_button = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_content();
    QWidget* build_form(QWidget* parent);
    QLineEdit* add_entry(QWidget* form, const QString& label, const QString& object_name,
                         const QString& placeholder, bool masked);
    AccountView authenticate();

    UiImageCache& images_;
    DialogProvider& dialogs_;
    std::filesystem::path access_file_;
    bool has_accounts_;
    Authenticated on_authenticated_;
    std::function<void()> on_close_app_;
    // Set once the gate has let somebody in: closing it then must not end the application.
    bool authenticated_ = false;
};

}  // namespace bv::shell
