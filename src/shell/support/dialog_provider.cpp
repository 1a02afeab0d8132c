#include "shell/support/dialog_provider.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTreeView>
#include <QUrl>

#include "shell/support/screen_fit.h"
#include "shell/support/window_support.h"

namespace bv::shell {
namespace {

void centre_over(QWidget* dialog, QWidget* parent) {
    if (!parent)
        return;
    QRect frame(QPoint(), dialog->size());
    frame.moveCenter(parent->window()->frameGeometry().center());
    dialog->move(frame.topLeft());
}

// The toolkit's boxes guess rich text from the content; a version or a name from outside
// could then carry a live link.
bool run_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(default_button);
    return box.exec() == QMessageBox::Yes;
}

// The prompt label of an input dialog, kept as plain text.
void plain_prompt(QInputDialog& dialog, const QString& prompt) {
    dialog.setLabelText(prompt);
    for (auto* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

// In the detail view the name column takes the room the dialog has, and the size,
// type and date columns keep their whole width beside it.
void fit_file_columns(QFileDialog& dialog) {
    dialog.setViewMode(QFileDialog::Detail);
    auto* tree = dialog.findChild<QTreeView*>("treeView");
    if (!tree)
        return;
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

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
    fit_file_columns(dialog);
    dialog.resize(FILE_DIALOG_WIDTH, FILE_DIALOG_HEIGHT);
    centre_over(&dialog, parent);
    keep_on_screen(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

}  // namespace

void QtDialogProvider::show_info(QWidget* parent, const QString& title, const QString& text) {
    run_box(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogProvider::show_error(QWidget* parent, const QString& title, const QString& text) {
    run_box(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtDialogProvider::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    return run_box(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes);
}

bool QtDialogProvider::ask_yes_no_default_no(QWidget* parent, const QString& title, const QString& text) {
    return run_box(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No);
}

std::optional<QString> QtDialogProvider::ask_save_file(QWidget* parent, const FileDialogRequest& request) {
    return run_file_dialog(parent, request, QFileDialog::AcceptSave);
}

std::optional<QString> QtDialogProvider::ask_open_file(QWidget* parent, const FileDialogRequest& request) {
    return run_file_dialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogProvider::ask_text(QWidget* parent, const QString& title,
                                                  const QString& prompt, const QString& initial_text) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    plain_prompt(dialog, prompt);
    dialog.setTextValue(initial_text);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> QtDialogProvider::ask_password(QWidget* parent, const QString& title,
                                                      const QString& prompt) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    plain_prompt(dialog, prompt);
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
