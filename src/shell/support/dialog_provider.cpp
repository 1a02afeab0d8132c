#include "shell/support/dialog_provider.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

#include "shell/support/window_support.h"

namespace bv::shell {
namespace {

std::optional<QString> run_file_dialog(QWidget* parent, const FileDialogRequest& request,
                                       QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.title, request.start_folder);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.filters.isEmpty())
        dialog.setNameFilters(request.filters);
    if (!request.default_suffix.isEmpty())
        dialog.setDefaultSuffix(request.default_suffix);
    if (!request.proposed_name.isEmpty())
        dialog.selectFile(request.proposed_name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

}  // namespace

void QtDialogProvider::show_info(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

void QtDialogProvider::show_error(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, text);
}

bool QtDialogProvider::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtDialogProvider::ask_save_file(QWidget* parent, const FileDialogRequest& request) {
    return run_file_dialog(parent, request, QFileDialog::AcceptSave);
}

std::optional<QString> QtDialogProvider::ask_open_file(QWidget* parent, const FileDialogRequest& request) {
    return run_file_dialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogProvider::ask_text(QWidget* parent, const QString& title,
                                                  const QString& prompt, const QString& initial_text) {
    bool accepted = false;
    const QString text =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, initial_text, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

std::optional<QString> QtDialogProvider::ask_password(QWidget* parent, const QString& title,
                                                      const QString& prompt) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setStyleSheet(MASKED_ENTRY_CSS);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString QtDialogProvider::open_url(const QString& address) {
    const QUrl url(address);
    if (!url.isValid())
        return QString("Invalid address: %1").arg(address);
    if (!QDesktopServices::openUrl(url))
        return QString("No web browser accepted %1").arg(address);
    return {};
}

}  // namespace bv::shell
