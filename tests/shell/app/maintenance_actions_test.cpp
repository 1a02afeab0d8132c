// Backup, restore and the update check, driven through the sidebar buttons.
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include <QApplication>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "common/errors.h"
#include "common/json_document.h"
#include "common/workspace.h"
#include "maintenance/backup_manager.h"
#include "shell/app/maintenance_controller.h"
#include "support/local_http_server.h"
#include "vault/vault_manager.h"
#include "windows_test_support.h"

using namespace bv::test;
namespace fs = std::filesystem;

namespace {

// A zip written by Python's zipfile, so the archive's names are exactly as given.
void write_zip(const fs::path& target, const std::vector<std::pair<std::string, std::string>>& members) {
    std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n";
    for (const auto& [name, text] : members)
        script += "z.writestr(" + std::string("'") + name + "','" + text + "')\n";
    script += "z.close()\n";
    const fs::path script_file = target.parent_path() / "make_zip.py";
    std::ofstream(script_file) << script;
    const std::string command = std::string(BV_PYTHON3) + " " + script_file.string() + " " + target.string();
    QCOMPARE(std::system(command.c_str()), 0);
}

void write_feed(const fs::path& file, const std::string& version) {
    std::ofstream(file)
        << R"({"product": "Ballvane", "releases": [{"version": ")" << version
        << R"(", "notes": ["Faster charts"], "platforms": {"all": {"installer_name": "Ballvane-)" << version
        << R"(.exe"}}}]})";
}

// Holds a worker until the test lets it go.
class Gate {
public:
    void pass() {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool entered() {
        const std::lock_guard lock(mutex_);
        return entered_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// Remembers, for every box, the window it was shown over and whether a wait still showed.
class WaitWatchingDialogs : public ScriptedDialogs {
public:
    struct Box {
        QString kind;
        QWidget* parent = nullptr;
        bool during_wait = false;
    };
    std::vector<Box> boxes;

    void show_info(QWidget* parent, const QString& title, const QString& text) override {
        boxes.push_back({"info", parent, waiting()});
        ScriptedDialogs::show_info(parent, title, text);
    }
    void show_error(QWidget* parent, const QString& title, const QString& text) override {
        boxes.push_back({"error", parent, waiting()});
        ScriptedDialogs::show_error(parent, title, text);
    }

private:
    static bool waiting() { return QApplication::overrideCursor() != nullptr; }
};

}  // namespace

class MaintenanceActionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> h;
    std::unique_ptr<TempDir> elsewhere;

    bv::shell::App& app() { return *h->app; }

    // A fresh window whose boxes are watched and whose backups go through `backup`.
    WaitWatchingDialogs& restart(bv::shell::WorkspaceBackup backup = {}) {
        auto dialogs = std::make_shared<WaitWatchingDialogs>();
        h->dialogs = dialogs;
        bv::shell::AppServices services;
        services.dialogs = dialogs;
        services.fetch_official_data = h->fetch.function();
        services.create_backup = std::move(backup);
        services.begin_session = false;
        h->app = std::make_unique<bv::shell::App>(std::move(services));
        return *dialogs;
    }

    // The real backup, held at `gate` until the test opens it.
    static bv::shell::WorkspaceBackup backup_through(const std::shared_ptr<Gate>& gate) {
        return [gate](const fs::path& destination, const fs::path& root, const std::string& version) {
            gate->pass();
            return bv::create_workspace_backup(destination, root, version);
        };
    }

    void wait_for_file_job() { QTRY_VERIFY_WITH_TIMEOUT(!app().maintenance().file_job_running(), 10000); }

private slots:
    void init() {
        fail_on_unexpected_warnings();
        h = std::make_unique<AppHarness>();
        elsewhere = std::make_unique<TempDir>();
        h->sign_in_owner();
        h->start();
    }
    void cleanup() {
        h.reset();
        elsewhere.reset();
    }

    void backup_then_restore_brings_the_vault_back_behind_a_safety_backup() {
        const auto saved =
            bv::add_saved_lines("Saturday Lotto", {{"Line 1", "AI Pick", {1, 2, 3, 4, 5, 6}, "", {}, 80}},
                                h->vault_file(), "Keep");
        const fs::path archive = elsewhere->path() / "workspace.zip";
        h->dialogs->save_answer = QString::fromStdString(archive.string());
        click(named<QPushButton>(app(), "backupButton"));
        wait_for_file_job();
        const auto& request = h->dialogs->file_requests.at(0);
        QCOMPARE(request.start_folder, QString::fromStdString(h->workspace.root().string()));
        QCOMPARE(request.filters, QStringList{"Zip Files (*.zip)"});
        QCOMPARE(request.default_suffix, QString("zip"));
        QVERIFY(request.proposed_name.startsWith("Ballvane-backup-"));
        QVERIFY(fs::exists(archive));
        QVERIFY(h->dialogs->last_text().startsWith(QString::fromStdString(
            "Workspace backup created:\n" + archive.string() + "\n\nArchived files: ")));

        QVERIFY(bv::delete_saved_line(saved.at(0).id, h->vault_file()));
        app().refresh_vault_ui();
        QVERIFY(named<QLabel>(app(), "vaultSummaryLabel")->text().startsWith("Saved lines: 0"));
        h->dialogs->open_answer = QString::fromStdString(archive.string());
        h->dialogs->yes_answer = true;
        click(named<QPushButton>(app(), "restoreButton"));
        wait_for_file_job();
        const QString question = h->dialogs->texts("question").back();
        QVERIFY(question.startsWith("Restore backup version "));
        QVERIFY(question.endsWith(
            " archived file(s)?\n\nBallvane will create a safety backup of the current workspace first."));
        QVERIFY(h->dialogs->last_text().startsWith("Workspace restore complete.\n\nRestored files: "));
        QVERIFY(!h->dialogs->last_text().contains("return to the access screen"));
        QVERIFY(named<QLabel>(app(), "vaultSummaryLabel")->text().startsWith("Saved lines: 1"));
        int safety = 0;
        for (const auto& entry : fs::directory_iterator(h->workspace.root() / "backups")) {
            if (entry.path().filename().string().find("pre-restore-") != std::string::npos)
                ++safety;
        }
        QCOMPARE(safety, 1);
        QVERIFY(app().access().current_account);
        QVERIFY(!app().access_window());
    }

    void a_restore_brings_the_tray_setting_back_into_the_running_window() {
        // The setting is written on a worker: each write lands before the next step reads it.
        const auto stored_setting = [] {
            const auto stored = bv::read_json_document(bv::current_workspace().desktop_settings());
            return stored ? std::optional<bool>((*stored)["keep_checking_in_tray"] == true) : std::nullopt;
        };
        app().set_keep_checking_in_tray(true);
        QTRY_COMPARE(stored_setting(), std::optional<bool>(true));
        const fs::path archive = elsewhere->path() / "workspace.zip";
        h->dialogs->save_answer = QString::fromStdString(archive.string());
        click(named<QPushButton>(app(), "backupButton"));
        wait_for_file_job();
        app().set_keep_checking_in_tray(false);
        QTRY_COMPARE(stored_setting(), std::optional<bool>(false));

        h->dialogs->open_answer = QString::fromStdString(archive.string());
        h->dialogs->yes_answer = true;
        click(named<QPushButton>(app(), "restoreButton"));
        wait_for_file_job();
        QVERIFY(h->dialogs->last_text().startsWith("Workspace restore complete."));
        QVERIFY(app().keep_checking_in_tray());
    }

    void declining_the_restore_question_writes_nothing() {
        const fs::path archive = elsewhere->path() / "workspace.zip";
        bv::create_workspace_backup(archive, h->workspace.root());
        h->dialogs->open_answer = QString::fromStdString(archive.string());
        h->dialogs->yes_answer = false;
        app().maintenance().restore_workspace();
        QVERIFY(!fs::exists(h->workspace.root() / "backups"));
    }

    void a_restore_that_keeps_nobody_signed_in_returns_to_the_gate() {
        app().open_vault();
        QPointer<QWidget> vault = app().vault_window();
        const fs::path archive = elsewhere->path() / "signed-out.zip";
        write_zip(archive, {{"account_access.json", R"({\"accounts\": [], \"session\": {}})"}});
        h->dialogs->open_answer = QString::fromStdString(archive.string());
        h->dialogs->yes_answer = true;
        app().maintenance().restore_workspace();
        wait_for_file_job();
        QVERIFY(h->dialogs->last_text().endsWith(
            "\n\nThis backup does not keep you signed in, so Ballvane will return to the access screen."));
        QVERIFY(!app().access().current_account);
        QVERIFY(!app().isVisible());
        QVERIFY(app().access_window());
        QVERIFY(!app().access_window()->has_accounts());
        QTRY_VERIFY(vault.isNull());
        QCOMPARE(named<QLabel>(app(), "accessSummaryLabel")->text(),
                 QString("First launch: create the owner account for this desktop workspace."));
    }

    void a_hostile_archive_is_refused_and_changes_nothing() {
        const fs::path archive = elsewhere->path() / "hostile.zip";
        write_zip(archive, {{"../escape.json", "{}"}, {"backups/x.zip", "x"}, {"/etc/evil.json", "{}"}});
        h->dialogs->open_answer = QString::fromStdString(archive.string());
        app().maintenance().restore_workspace();
        QCOMPARE(
            h->dialogs->texts("error"),
            QStringList{"This backup does not contain any Ballvane workspace files that can be restored."});
        QVERIFY(h->dialogs->texts("question").isEmpty());
        QVERIFY(!fs::exists(h->workspace.root() / "backups"));
        QVERIFY(!fs::exists(h->workspace.root().parent_path() / "escape.json"));
    }

    void a_text_file_named_zip_cannot_be_read() {
        const fs::path archive = elsewhere->path() / "notes.zip";
        std::ofstream(archive) << "plain text";
        h->dialogs->open_answer = QString::fromStdString(archive.string());
        app().maintenance().restore_workspace();
        QVERIFY(h->dialogs->texts("error").at(0).startsWith("Could not read backup archive: "));
    }

    void an_unwritable_backup_destination_is_reported() {
        h->dialogs->save_answer =
            QString::fromStdString((h->workspace.root() / "VERSION" / "x.zip").string());
        app().maintenance().backup_workspace();
        wait_for_file_job();
        QVERIFY(h->dialogs->texts("error").at(0).startsWith("Could not create workspace backup:\n"));
    }

    // A slow backup: the busy indication shows while the window keeps answering, no second
    // file job starts, and a close asked for meanwhile waits for the job's end.
    void a_slow_backup_keeps_the_window_answering() {
        auto gate = std::make_shared<Gate>();
        auto& dialogs = restart(backup_through(gate));
        app().show();
        const fs::path archive = elsewhere->path() / "slow.zip";
        dialogs.save_answer = QString::fromStdString(archive.string());
        click(named<QPushButton>(app(), "backupButton"));
        QTRY_VERIFY(gate->entered());

        QVERIFY(app().maintenance().file_job_running());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        QVERIFY(named<QProgressBar>(app(), "waitProgressBar")->isVisible());
        QCOMPARE(app().statusBar()->currentMessage(), QString("Backing up the workspace..."));
        click(named<QPushButton>(app(), "checkNumbersButton"));
        QVERIFY(app().check_window());
        app().check_window()->close();
        for (const char* button : {"backupButton", "restoreButton", "exportButton"})
            click(named<QPushButton>(app(), button));
        QCOMPARE(dialogs.file_requests.size(), std::size_t{1});
        QVERIFY(dialogs.boxes.empty());
        app().close();
        QVERIFY(app().isVisible());

        gate->open();
        wait_for_file_job();
        QVERIFY(fs::exists(archive));
        QCOMPARE(dialogs.boxes.size(), std::size_t{1});
        QCOMPARE(dialogs.boxes[0].kind, QString("info"));
        QVERIFY(!dialogs.boxes[0].during_wait);
        QVERIFY(!named<QProgressBar>(app(), "waitProgressBar")->isVisible());
        QVERIFY(app().statusBar()->currentMessage().isEmpty());
        QVERIFY(!app().isVisible());
    }

    // Ending the application (the access gate closed, say) mid-job must not cut a restore
    // or backup short: it ends once the job has finished and shown its box.
    void ending_the_application_during_a_file_job_waits_for_its_end() {
        auto gate = std::make_shared<Gate>();
        auto& dialogs = restart(backup_through(gate));
        QSignalSpy ended(&app(), &bv::shell::App::application_close_requested);
        dialogs.save_answer = QString::fromStdString((elsewhere->path() / "slow.zip").string());
        app().maintenance().backup_workspace();
        QTRY_VERIFY(gate->entered());
        app().close_application();
        QCOMPARE(ended.count(), 0);
        gate->open();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(dialogs.boxes.size(), std::size_t{1});
        QVERIFY(dialogs.last_text().startsWith("Workspace backup created:"));
    }

    void a_failed_file_job_is_reported_over_the_main_window_after_the_wait_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("expected");
        QTest::newRow("backup that cannot be written") << "backup"
                                                       << "Could not create workspace backup:\ndisk full";
        QTest::newRow("restore onto a folder where a document goes")
            << "restore blocked"
            << "Could not restore backup archive: line_vault.json is a folder in the workspace";
        QTest::newRow("restore without room for the safety backup") << "restore unsafe"
                                                                    << "Could not create workspace backup:\n";
        QTest::newRow("export into a missing folder") << "export"
                                                      << "Could not export the run:\n";
    }

    void a_failed_file_job_is_reported_over_the_main_window_after_the_wait() {
        QFETCH(QString, job);
        QFETCH(QString, expected);
        auto& dialogs =
            restart([](const fs::path&, const fs::path&, const std::string&) -> bv::BackupSummary {
                throw bv::IoError("disk full");
            });
        const fs::path archive = elsewhere->path() / "workspace.zip";
        if (job.startsWith("restore")) {
            bv::add_saved_lines("Saturday Lotto", {{"Line 1", "AI Pick", {1, 2, 3, 4, 5, 6}, "", {}, 80}},
                                h->vault_file(), "Keep");
            bv::create_workspace_backup(archive, h->workspace.root());
            if (job == "restore blocked") {
                fs::remove(h->vault_file());
                fs::create_directory(h->vault_file());
            } else {
                std::ofstream(h->workspace.root() / "backups") << "a file where the folder goes";
            }
            dialogs.open_answer = QString::fromStdString(archive.string());
        } else if (job == "export") {
            app().generate_picks();
            dialogs.save_answer =
                QString::fromStdString((elsewhere->path() / "missing-folder" / "run.csv").string());
        } else {
            dialogs.save_answer = QString::fromStdString(archive.string());
        }
        // A secondary window open meanwhile does not take the box.
        app().open_vault();
        const std::size_t boxes_before = dialogs.boxes.size();

        if (job == "export")
            app().export_run_csv();
        else if (job == "backup")
            app().maintenance().backup_workspace();
        else
            app().maintenance().restore_workspace();
        wait_for_file_job();

        QCOMPARE(dialogs.boxes.size(), boxes_before + 1);
        const auto& box = dialogs.boxes.back();
        QCOMPARE(box.kind, QString("error"));
        QCOMPARE(box.parent, &app());
        QVERIFY(!box.during_wait);
        QVERIFY2(dialogs.last_text().startsWith(expected), qPrintable(dialogs.last_text()));
        QVERIFY(!QApplication::overrideCursor());
    }

    void update_check_reports_a_newer_release() {
        write_feed(h->workspace.root() / "release_feed.json", "99.0.0");
        click(named<QPushButton>(app(), "updatesButton"));
        QTRY_COMPARE(named<QLabel>(app(), "updateLabel")->text(), QString("Update available: v99.0.0"));
        QCOMPARE(app().workspace().current_update_summary, std::string("Update available: v99.0.0"));
        const QString box = h->dialogs->texts("info").at(0);
        QVERIFY(box.startsWith("A newer Ballvane release is available: v99.0.0\nCurrent version: v"));
        QVERIFY(
            box.contains("\nRelease artifact: Ballvane-99.0.0.exe\n\nRelease notes:\n- Faster charts\n\n"));
    }

    void update_check_reports_up_to_date() {
        write_feed(h->workspace.root() / "release_feed.json", app().workspace().app_version);
        app().maintenance().check_for_updates();
        QTRY_COMPARE(named<QLabel>(app(), "updateLabel")->text(),
                     QString::fromStdString("Up to date on v" + app().workspace().app_version));
        QVERIFY(h->dialogs->texts("info").at(0).startsWith(QString::fromStdString(
            "Ballvane is already on the latest release: v" + app().workspace().app_version)));
    }

    void update_check_without_a_usable_feed_says_unavailable() {
        std::ofstream(h->workspace.root() / "release_feed.json") << "[1, 2]";
        app().maintenance().check_for_updates();
        QTRY_COMPARE(named<QLabel>(app(), "updateLabel")->text(),
                     QString("Update check unavailable right now."));
        QCOMPARE(h->dialogs->texts("error"),
                 QStringList{
                     "Could not check for updates:\nCould not load an update feed. Release feed root must be "
                     "a JSON object."});
    }

    // A slow feed host: the window keeps serving events while the check waits, says that
    // it is checking, ignores a second press, and shows the answer (line, then box) after.
    void update_check_waits_for_a_slow_feed_off_the_gui_thread() {
        LocalHttpServer server;
        HttpAnswer feed =
            json_answer(R"({"product": "Ballvane", "releases": [{"version": "99.0.0", "platforms": )"
                        R"({"all": {"installer_name": "Ballvane-99.0.0.exe"}}}]})");
        feed.delay = std::chrono::milliseconds(1200);
        server.answer("GET", "/feed.json", feed);
        qputenv("BALLVANE_UPDATE_URL", QByteArray::fromStdString(server.url() + "/feed.json"));
        bool timer_ran_during_the_wait = false;
        QTimer::singleShot(100, &app(),
                           [&] { timer_ran_during_the_wait = h->dialogs->texts("info").isEmpty(); });
        click(named<QPushButton>(app(), "updatesButton"));
        QCOMPARE(named<QLabel>(app(), "updateLabel")->text(), QString("Checking for updates..."));
        // The status bar says it too, in sight at every window height.
        QCOMPARE(app().statusBar()->currentMessage(), QString("Checking for updates..."));
        QVERIFY(app().maintenance().update_check_running());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        click(named<QPushButton>(app(), "updatesButton"));
        QTRY_COMPARE_WITH_TIMEOUT(named<QLabel>(app(), "updateLabel")->text(),
                                  QString("Update available: v99.0.0"), 10000);
        qunsetenv("BALLVANE_UPDATE_URL");
        QVERIFY(timer_ran_during_the_wait);
        QCOMPARE(h->dialogs->texts("info").size(), 1);
        QCOMPARE(server.requests("/feed.json").size(), std::size_t{1});
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(app().statusBar()->currentMessage(), QString());
    }
};

QTEST_MAIN(MaintenanceActionsTest)
#include "maintenance_actions_test.moc"
