#pragma once

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QTest>
#include <QWidget>

#include "accounts/access_manager.h"
#include "shell/app/app.h"
#include "shell/app/splash_screen.h"
#include "shell/windows/access_window.h"
#include "shell/windows/account_window.h"
#include "shell/windows/backtest_window.h"
#include "shell/windows/draw_history_window.h"
#include "shell/windows/help_window.h"
#include "shell/windows/number_check_window.h"
#include "shell/windows/vault_window.h"
#include "shell_test_support.h"

namespace bv::test {

// FakeDialogs with a queue of answers, for actions that ask several questions in a
// row; it also remembers each prompt and the window that owned it.
class ScriptedDialogs : public FakeDialogs {
public:
    struct Prompt {
        QString kind;  // "text", "password", "question"
        QString text;
        QString initial;
        QWidget* parent = nullptr;
        bool default_no = false;  // Return answers No
    };
    std::vector<Prompt> prompts;
    std::deque<std::optional<QString>> text_answers;  // nullopt answers "Cancel"
    std::deque<bool> yes_answers;                     // empty: yes_answer

    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override {
        prompts.push_back({"question", text, {}, parent});
        FakeDialogs::ask_yes_no(parent, title, text);
        if (yes_answers.empty())
            return yes_answer;
        const bool answer = yes_answers.front();
        yes_answers.pop_front();
        return answer;
    }
    bool ask_yes_no_default_no(QWidget* parent, const QString& title, const QString& text) override {
        const bool answer = ask_yes_no(parent, title, text);
        prompts.back().default_no = true;
        return answer;
    }
    std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& prompt,
                                    const QString& initial) override {
        prompts.push_back({"text", prompt, initial, parent});
        return next_text(parent, title, prompt, initial);
    }
    std::optional<QString> ask_password(QWidget* parent, const QString& title,
                                        const QString& prompt) override {
        prompts.push_back({"password", prompt, {}, parent});
        return next_text(parent, title, prompt, {});
    }

    // The texts of every box shown, of one kind ("info", "error", "question").
    QStringList texts(const QString& kind) const {
        QStringList out;
        for (const auto& box : shown) {
            if (box.kind == kind)
                out << box.text;
        }
        return out;
    }

private:
    std::optional<QString> next_text(QWidget* parent, const QString& title, const QString& prompt,
                                     const QString& initial) {
        if (text_answers.empty())
            return FakeDialogs::ask_text(parent, title, prompt, initial);
        auto answer = text_answers.front();
        text_answers.pop_front();
        return answer;
    }
};

// Every Qt warning fails the test, except the offscreen platform's notes that it
// keeps no stacking order for raise() and no size hints for a dialog.
inline void fail_on_unexpected_warnings() {
    QTest::failOnWarning(
        QRegularExpression("^(?!This plugin does not support (raise|propagateSizeHints)\\(\\)).*"));
}

template <typename T>
T* find_named(QWidget* root, const char* name) {
    return root->findChild<T*>(QString::fromLatin1(name));
}

// Buttons under `root` with this text, in creation order.
inline QList<QPushButton*> buttons_with_text(QWidget* root, const QString& text) {
    QList<QPushButton*> out;
    for (auto* button : root->findChildren<QPushButton*>()) {
        if (button->text() == text)
            out << button;
    }
    return out;
}

inline void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Opens a secondary window by its sidebar button ("number check", "vault", "help",
// "account", "draw history", "backtest") and gives the one now shown, or nullptr.
inline QWidget* open_secondary_window(bv::shell::App& app, const QString& which) {
    const std::pair<const char*, const char*> buttons[] = {{"number check", "checkNumbersButton"},
                                                           {"vault", "lineVaultButton"},
                                                           {"help", "helpButton"},
                                                           {"account", "accountAccessButton"},
                                                           {"draw history", "drawHistoryButton"},
                                                           {"backtest", "backtestButton"}};
    for (const auto& [name, button] : buttons) {
        if (which == name)
            click(named<QPushButton>(app, button));
    }
    const QList<QWidget*> windows = {app.check_window(),   app.vault_window(),   app.help_window(),
                                     app.account_window(), app.history_window(), app.backtest_window()};
    for (QWidget* window : windows) {
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Every label text under `root`, for asserting what a window shows.
inline QStringList visible_label_texts(QWidget* root) {
    QStringList out;
    for (auto* label : root->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            out << label->text();
    }
    return out;
}

// A main window over a fresh workspace, its boxes answered by ScriptedDialogs and its
// fetch answered at once. Password hashing is cheap for the harness's lifetime.
struct AppHarness {
    ShellWorkspace workspace;
    bv::detail::ScopedPasswordHashIterations fast_hashing{1000};
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    InstantFetch fetch;
    std::unique_ptr<bv::shell::App> app;

    // What a job left on a worker may read (the workspace, the fetch) goes only after it.
    ~AppHarness() {
        app.reset();
        if (!workers_have_ended())
            QFAIL("a job of the window was still running 30 s after its test");
    }
    AppHarness() = default;
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    std::filesystem::path access_file() const { return workspace.root() / "account_access.json"; }
    std::filesystem::path vault_file() const { return workspace.root() / "line_vault.json"; }
    // Creates the owner "Riley Stone" and leaves it signed in.
    void sign_in_owner() {
        bv::bootstrap_owner_account("Riley Stone", "riley@example.com", "riley-password", access_file());
    }
    bv::shell::App& start(bool begin_session = false) {
        app = make_test_app(dialogs, fetch.function(), begin_session);
        return *app;
    }
};

}  // namespace bv::test
