#pragma once

#include <string>
#include <vector>

#include <QFrame>

#include "vault/win_notice.h"

class QLabel;
class QPushButton;

namespace bv::shell {

// The banner at the top of the dashboard that a vault win raises: one line per win,
// newest last, until the user dismisses it. Hidden while it has nothing to say.
class WinBanner : public QFrame {
    Q_OBJECT
public:
    explicit WinBanner(QWidget* parent);

    // Adds the wins below those already on show; a win shown before is not repeated.
    void show_wins(const std::vector<WinNotice>& wins);
    void dismiss();
    QString text() const;

signals:
    void dismissed();

private:
    QLabel* label_ = nullptr;
    QPushButton* dismiss_button_ = nullptr;
    std::vector<std::string> keys_;
    std::vector<std::string> lines_;
};

}  // namespace bv::shell
