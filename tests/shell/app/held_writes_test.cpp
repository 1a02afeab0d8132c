// The window's writes while another process holds the document: each waits on a worker,
// the window keeps answering and tells whom it waits for, and the write lands once the
// lock is freed.
#include <filesystem>
#include <functional>
#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "common/json_document.h"
#include "common/workspace.h"
#include "fake_timers.h"
#include "shell/windows/access_window.h"
#include "shell/windows/number_check_window.h"
#include "support/official_records.h"
#include "support/processes.h"
#include "vault/vault_database.h"
#include "vault/vault_manager.h"
#include "windows_test_support.h"

using namespace bv::test;
using bv::shell::App;

namespace {

// Of these six numbers, 1, 10 and 20 are also in the draw below. The line serves both as a saved
// line and as a run waiting to be saved.
std::vector<bv::RunResult> one_line() {
    return {{"Line 1", "AI Pick", {1, 10, 20, 30, 35, 40}, "Supplementary", {}, 70}};
}

// Saturday Lotto's record whose latest draw the line above matches three of.
bv::OfficialGameData record_with_draw() {
    // Main numbers 1, 10 and 20 match the line and 2, 3 and 4 do not. There are no secondary
    // numbers, so nothing else can count.
    auto record = sample_official_record("Saturday Lotto");
    record.latest_result = latest_result_of(bv::Json{{"draw_number", 4500},
                                                     {"draw_date", "2025-03-01"},
                                                     {"draw_display_name", "Saturday draw"},
                                                     {"main_numbers", {1, 10, 20, 2, 3, 4}},
                                                     {"secondary_numbers", bv::Json::array()}});
    return record;
}

std::size_t run_log_entries() {
    // A missing document and one that is not an array both count as zero, so this can be polled
    // before the first entry is written.
    const auto log = bv::read_json_document(bv::current_workspace().root / "auto_history.json");
    return log && log->is_array() ? log->size() : 0;
}

void fill_gate(App& app, const QStringList& names_and_texts) {
    // Entries are read in pairs, a field's name and then its text. Testing i + 1 leaves out a name
    // without a text: with five entries the loop stops after the second pair.
    for (qsizetype i = 0; i + 1 < names_and_texts.size(); i += 2) {
        QTest::keyClicks(named<QLineEdit>(*app.access_window(), qPrintable(names_and_texts[i])),
                         names_and_texts[i + 1]);
    }
}

}  // namespace

// Most of the work is in one table-driven test. Each row sets up its own window and supplies the
// document to hold, the action that writes it and a test for the write having landed. The steps
// after that are shared: hold, start, see the notice, release, see the write.
class HeldWritesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScopedEnv> lock_bound;
    // Made before the window so that its timers run on the fake clock, and released after it.
    std::unique_ptr<FakeTimers> timers;
    std::unique_ptr<AppHarness> h;

    App& app() { return *h->app; }

private slots:
    void init() {
        fail_on_unexpected_warnings();
        // Long enough that no write gives up while the test holds its document.
        lock_bound = std::make_unique<ScopedEnv>("BALLVANE_LOCK_WAIT_MS", "20000");
        timers = std::make_unique<FakeTimers>();
        h = std::make_unique<AppHarness>();
    }
    void cleanup() {
        // The window goes first, while the timers and the lock bound it was started under are
        // still in place.
        h.reset();
        timers.reset();
        lock_bound.reset();
    }

    // Qt Test finds this by its _data suffix and runs the test of that name once for each row,
    // with init and cleanup around each run.
    void a_held_document_keeps_the_window_answering_until_the_write_lands_data() {
        QTest::addColumn<QString>("write");
        for (const char* write : {"sign-in", "owner setup", "sign-out", "run log", "number check",
                                  "vault tracking", "tray setting"})
            QTest::newRow(write) << QString(write);
    }

    void a_held_document_keeps_the_window_answering_until_the_write_lands() {
        QFETCH(QString, write);
        std::filesystem::path held;
        std::function<void()> start;
        // Asked twice: it must be false while the document is held and true after the release.
        std::function<bool()> landed;
        const auto root = bv::current_workspace().root;
        if (write == "sign-in" || write == "owner setup") {
            // Signing in needs an account that exists but is signed out, so one is made and signed
            // out again. Owner setup needs a workspace without accounts and so skips this.
            if (write == "sign-in") {
                h->sign_in_owner();
                bv::sign_out(h->access_file());
            }
            // The gate must be up before its fields can be typed into.
            h->start(true);
            QVERIFY(app().access_window());
            fill_gate(app(),
                      write == "sign-in"
                          ? QStringList{"emailEntry", "riley@example.com", "passwordEntry", "riley-password"}
                          : QStringList{"nameEntry", "Riley Stone", "emailEntry", "riley@example.com",
                                        "passwordEntry", "riley-password", "confirmEntry", "riley-password"});
            held = h->access_file();
            start = [this] {
                auto* submit = named<QPushButton>(*app().access_window(), "accessSubmitButton");
                click(submit);
                // A second click would sign in twice.
                QVERIFY(!submit->isEnabled());
            };
            // Both are needed: the gate has closed and the window itself holds a signed-in
            // account.
            landed = [this] { return !app().access_window() && app().access().signed_in(); };
        } else if (write == "sign-out") {
            h->sign_in_owner();
            h->start();
            h->dialogs->yes_answer = true;
            held = h->access_file();
            start = [this] { app().sign_out_current_account(); };
            // The gate alone would show only the window's side, so the account file is read as
            // well to see that nobody is signed in there.
            landed = [this] { return app().access_window() && !bv::get_current_account(h->access_file()); };
        } else if (write == "run log") {
            h->start();
            held = root / "auto_history.json";
            start = [this] {
                click(named<QPushButton>(app(), "generateButton"));
                // The run is on screen while its log entry waits.
                QVERIFY(!app().run_session().last_results.empty());
            };
            // The workspace is fresh, so exactly one entry means that the run was logged, and
            // logged once.
            landed = [] { return run_log_entries() == 1; };
        } else if (write == "number check") {
            h->start();
            app().open_number_check();
            QTest::keyClicks(named<QLineEdit>(*app().check_window(), "mainNumbersEntry"), "3 12 18 24 31 38");
            held = root / "auto_history.json";
            start = [this] {
                auto* check = buttons_with_text(app().check_window(), "Check Numbers").front();
                click(check);
                QVERIFY(!check->isEnabled());
            };
            // The check closes its window and hands over its single line as the run's result, so
            // both are looked for.
            landed = [this] { return !app().check_window() && app().run_session().last_results.size() == 1; };
        } else if (write == "vault tracking") {
            h->sign_in_owner();
            // Saved before the document is held, since this writes to the same vault.
            bv::add_saved_lines("Saturday Lotto", one_line(), h->vault_file(), "Weekend");
            // The window is replaced by one whose fetch returns the matching draw for whatever
            // game is asked, so a refresh has a win to write to the vault.
            h->app = make_test_app(h->dialogs, [](const std::string&) { return record_with_draw(); });
            // The lock is held on the database that belongs to the vault file, at a path derived
            // from it.
            held = bv::vault_database_path(h->vault_file());
            start = [this] { app().refresh_official_data(true); };
            landed = [this] {
                return named<QLabel>(app(), "vaultSummaryLabel")
                    ->text()
                    .contains("Latest live sync: Weekend");
            };
        } else {
            h->start();
            held = bv::current_workspace().desktop_settings();
            start = [this] { app().set_keep_checking_in_tray(true); };
            // Until the first write there may be no document, which counts as not landed.
            landed = [] {
                const auto stored = bv::read_json_document(bv::current_workspace().desktop_settings());
                return stored && (*stored)["keep_checking_in_tray"] == true;
            };
        }

        // Held only now, because the setup above writes to some of the same documents and would
        // otherwise wait for this lock itself.
        auto holder = std::make_unique<StoppedHolder>(held);
        QTimer tick;
        // Timeouts are delivered by the GUI thread's event loop, so a growing count shows that the
        // window is not blocked by the write.
        QSignalSpy ticks(&tick, &QTimer::timeout);
        tick.start(10);
        start();
        // A failed QVERIFY inside the start lambda only leaves the lambda, so the failure has to
        // be picked up here to end the test.
        if (QTest::currentTestFailed())
            return;
        const QString notice = QString("waiting for another Ballvane process (pid %1)").arg(holder->pid());
        // Ten seconds is well inside the 20 second lock bound, so the write is still waiting when
        // the notice is looked for.
        QTRY_VERIFY_WITH_TIMEOUT(app().statusBar()->currentMessage().startsWith(notice), 10000);
        // Counted from after the notice, so the ticks belong to the time when the write is known
        // to be waiting.
        const auto seen = ticks.count();
        QTRY_VERIFY(ticks.count() > seen + 3);
        QVERIFY(!landed());
        holder.reset();
        QTRY_VERIFY_WITH_TIMEOUT(landed(), 10000);
    }

    // A sign-out asked for while a save waits for the vault signs out after it: the save's
    // answer shows first, and the account stays signed in until then.
    void a_sign_out_waits_for_a_save_asked_for_before_it() {
        h->sign_in_owner();
        h->start();
        app().run_session().last_results = one_line();
        h->dialogs->text_answers = {QString("Weekend")};
        h->dialogs->yes_answer = true;
        // Only the vault is held. The account file is free, so the sign-out can be delayed by the
        // save ahead of it but not by a lock of its own.
        auto holder = std::make_unique<StoppedHolder>(bv::vault_database_path(h->vault_file()));
        app().save_current_run_to_vault();
        app().sign_out_current_account();
        QTRY_VERIFY_WITH_TIMEOUT(app().statusBar()->currentMessage().startsWith("waiting for another"),
                                 10000);
        // The sign-out has been asked for but must not have begun: the file still names the
        // account and the gate is not up.
        QVERIFY(bv::get_current_account(h->access_file()));
        QVERIFY(!app().access_window());
        holder.reset();
        QTRY_VERIFY_WITH_TIMEOUT(app().access_window(), 10000);
        QCOMPARE(h->dialogs->texts("info"), QStringList{"Saved 1 line to My Line Vault."});
        QVERIFY(!bv::get_current_account(h->access_file()));
        // The line is in the vault although the account that saved it has since signed out.
        QCOMPARE(bv::get_game_snapshot("Saturday Lotto", h->vault_file()).total_saved_lines, 1);
    }
};

BV_SHELL_TEST_MAIN(HeldWritesTest)
#include "held_writes_test.moc"
