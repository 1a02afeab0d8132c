#pragma once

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
    // Its controls: "addMemberButton", "accountRefreshButton", "accountSignOutButton",
    // "accountSummaryLabel" and, in the list "accountsFrame", a "removeAccountButton" on
    // every card the owner may remove.
    AccountWindow(QWidget* owner, UiImageCache& images);

    void set_snapshot(const AccessSnapshot& snapshot);
    void bring_to_front();
    void apply_window_icon();

signals:
    void add_member_requested();
    void remove_account_requested(const std::string& account_id);
    void sign_out_requested();
    void refresh_requested();

private:
    // Holds the window's content and scrolls it when the screen makes the window small.
    QWidget* body_ = nullptr;
    void build_header();
    QWidget* build_account_card(const AccountView& account, bool is_current, bool may_manage);

    UiImageCache& images_;
    QPushButton* add_member_button_ = nullptr;
    QLabel* summary_label_ = nullptr;
    QWidget* accounts_frame_ = nullptr;
    QVBoxLayout* accounts_layout_ = nullptr;
};

}  // namespace bv::shell
