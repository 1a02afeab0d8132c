#pragma once

#include <string>

#include <QFrame>

class QLabel;
class QPushButton;

namespace bv::shell {

class UiImageCache;

// The sidebar's "Desktop Access" card: who is signed in, with the open and sign-out buttons.
class AccessCard : public QFrame {
    Q_OBJECT
public:
    AccessCard(QWidget* parent, UiImageCache& images, const std::string& summary);

    // "Open Account" while somebody is signed in, else "Sign In"; "Sign Out" only then.
    void set_access(const std::string& summary, bool signed_in);

signals:
    void open_clicked();
    void sign_out_clicked();

private:
    QLabel* access_summary_label_ = nullptr;
    QPushButton* access_open_button_ = nullptr;
    QPushButton* access_sign_out_button_ = nullptr;
};

}  // namespace bv::shell
