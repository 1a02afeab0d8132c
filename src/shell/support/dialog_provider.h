#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class QWidget;

namespace bv::shell {

// What a file dialog starts from.
struct FileDialogRequest {
    QString title;
    QString start_folder;
    QString proposed_name;
    QString default_suffix;  // without the dot: "csv"
    QStringList filters;     // "CSV Files (*.csv)"
};

// Every conversation of the windows with the user and the desktop goes through this,
// so tests can answer the boxes and dialogs themselves.
class DialogProvider {
public:
    virtual ~DialogProvider() = default;

    virtual void show_info(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void show_error(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
    // The same question with No as the answer Return gives, for choices that widen access
    // or delete data.
    virtual bool ask_yes_no_default_no(QWidget* parent, const QString& title, const QString& text) {
        return ask_yes_no(parent, title, text);
    }
    // nullopt when the user cancels.
    virtual std::optional<QString> ask_save_file(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> ask_open_file(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& prompt,
                                            const QString& initial_text) = 0;
    // A text prompt whose input is shown masked; nullopt when the user cancels.
    virtual std::optional<QString> ask_password(QWidget* parent, const QString& title,
                                                const QString& prompt) {
        return ask_text(parent, title, prompt, {});
    }
    // Hands an address to the system web browser; the reason when that failed, else empty.
    virtual QString open_url(const QString& address) = 0;
};

// The size the file dialogs open at: wide enough for the name, size, type and date columns.
inline constexpr int FILE_DIALOG_WIDTH = 900;
inline constexpr int FILE_DIALOG_HEIGHT = 600;

// The real boxes and dialogs of the toolkit. Every text is shown as plain text: titles,
// messages and prompts carry names, versions and errors from outside.
class QtDialogProvider : public DialogProvider {
public:
    void show_info(QWidget* parent, const QString& title, const QString& text) override;
    void show_error(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no_default_no(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> ask_save_file(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> ask_open_file(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& prompt,
                                    const QString& initial_text) override;
    std::optional<QString> ask_password(QWidget* parent, const QString& title,
                                        const QString& prompt) override;
    QString open_url(const QString& address) override;
};

}  // namespace bv::shell
