#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QString>
#include <QTest>

#include "shell/app/app.h"
#include "shell/support/dialog_provider.h"
#include "shell/support/theme.h"
#include "support/temp_dir.h"

// A test program of the window: the application in the dark theme, then the tests.
#define BV_SHELL_TEST_MAIN(TestClass)             \
    int main(int argc, char** argv) {             \
        QApplication application(argc, argv);     \
        bv::shell::apply_dark_theme(application); \
        TestClass test;                           \
        return QTest::qExec(&test, argc, argv);   \
    }

namespace bv::test {

// Answers the window's boxes and dialogs and remembers what it was shown.
class FakeDialogs : public bv::shell::DialogProvider {
public:
    struct Shown {
        QString kind;  // "info", "error", "question"
        QString title;
        QString text;
    };
    std::vector<Shown> shown;
    std::vector<bv::shell::FileDialogRequest> file_requests;
    std::optional<QString> save_answer;
    std::optional<QString> open_answer;
    std::optional<QString> text_answer;
    bool yes_answer = true;
    std::vector<QString> opened_urls;
    QString open_url_error;

    void show_info(QWidget*, const QString& title, const QString& text) override;
    void show_error(QWidget*, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget*, const QString& title, const QString& text) override;
    std::optional<QString> ask_save_file(QWidget*, const bv::shell::FileDialogRequest& request) override;
    std::optional<QString> ask_open_file(QWidget*, const bv::shell::FileDialogRequest& request) override;
    std::optional<QString> ask_text(QWidget*, const QString&, const QString&, const QString&) override;
    QString open_url(const QString& address) override;

    QString last_text() const { return shown.empty() ? QString() : shown.back().text; }
};

// A workspace whose program folder also holds the shipped assets and seed workbooks,
// so the window finds its images and the runs read real history.
class ShellWorkspace {
public:
    explicit ShellWorkspace(bool with_seed_data = true);
    const std::filesystem::path& root() const { return workspace_.root(); }

private:
    ScopedWorkspace workspace_;
};

// A fetch that answers every game at once with a plain record and counts its calls.
struct InstantFetch {
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    bv::shell::OfficialFetch function() const;
    std::vector<std::string> seen() const;
};

// A fetch that holds each request until the test releases it, so arrival order is
// chosen by the test rather than by thread timing.
class GatedFetch {
public:
    bv::shell::OfficialFetch function();
    // Blocks (pumping nothing) until `count` requests are waiting in total.
    bool wait_for_requests(std::size_t count, int timeout_ms = 15000);
    // Lets request number `index` (0-based, in arrival order) finish with its record.
    void release(std::size_t index, const bv::OfficialGameData& record);
    // Lets every request still waiting fail with an exception.
    void release_all_with_failure(const std::string& message);
    std::vector<std::string> games() const;

private:
    struct Request {
        std::string game;
        std::optional<bv::OfficialGameData> answer;
        std::optional<std::string> failure;
    };
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::shared_ptr<Request>> requests;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A complete official record of the kind the fetch assembles.
bv::OfficialGameData sample_official_record(const std::string& game, const std::string& headline = {},
                                            const bv::Numbers& latest_numbers = {});

// What the fetch assembles when no page and no service answers, with the failure notes given.
bv::OfficialGameData offline_official_record(const std::string& game, const std::string& notes);

// Whether every job the window left on a worker has ended, waited for (pumping nothing)
// for up to 30 s. A clean-up asks before it frees what a job may still read: the
// workspace, the fake clock, a fetch double.
bool workers_have_ended();

// Tracks the record into the window's vault on this thread, as a fetch's worker does,
// and shows what it did; gives the new checks.
std::vector<bv::TrackedResult> track_and_show(bv::shell::App& app, const std::string& game,
                                              const bv::OfficialGameData& record);

std::unique_ptr<bv::shell::App> make_test_app(std::shared_ptr<FakeDialogs> dialogs,
                                              bv::shell::OfficialFetch fetch, bool begin_session = false);

// The widget of that object name under `root`, as a user's view of the window finds it;
// a missing widget throws, so a test of a renamed or lost widget fails loudly.
template <typename T = QWidget>
T* named(QWidget& root, const char* name) {
    T* widget = root.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        throw std::runtime_error(std::string("no widget named ") + name);
    return widget;
}

// A widget's tooltip as the user reads it: what Qt renders when it takes the text for
// rich text, else the text itself.
QString shown_tooltip(const QWidget& widget);

// Chooses a menu value as a user picks it from the open list, so `activated` fires once.
void choose_option(QComboBox* menu, const QString& value);

}  // namespace bv::test
