#pragma once

#include <string>

#include <QFrame>

class QLabel;

namespace bv::shell {

class UiImageCache;

// The dashboard's "My Line Vault" card: the vault summary and the open and save buttons.
class VaultCard : public QFrame {
    Q_OBJECT
public:
    VaultCard(QWidget* parent, UiImageCache& images, const std::string& summary);

    void set_summary(const std::string& summary);

signals:
    void open_vault_clicked();
    void save_run_clicked();

private:
    QLabel* vault_summary_label_ = nullptr;
};

}  // namespace bv::shell
