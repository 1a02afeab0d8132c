#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "accounts/access_manager.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace bv::shell {

class UiImageCache;

// The signed-in user's view of the desktop's accounts; owners add and remove them here.
class AccountWindow : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> on_add_member;
        std::function<void(const std::string& account_id)> on_delete_account;
        std::function<void()> on_sign_out;
        std::function<void()> on_refresh;
    };

    AccountWindow(QWidget* owner, UiImageCache& images, Callbacks callbacks);

    void set_snapshot(const AccessSnapshot& snapshot);
    void bring_to_front();
    void apply_window_icon();

    QPushButton* add_member_button = nullptr;
    QLabel* summary_label = nullptr;
    QWidget* accounts_frame = nullptr;

private:
    void build_header();
    QWidget* build_account_card(const AccountView& account, bool is_current, bool may_manage);

    UiImageCache& images_;
    Callbacks callbacks_;
    QVBoxLayout* accounts_layout_ = nullptr;
};

}  // namespace bv::shell
