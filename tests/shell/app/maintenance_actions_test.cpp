// Backup, restore and the update check, driven through the sidebar buttons.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "maintenance/backup_manager.h"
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

}  // namespace

class MaintenanceActionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> h;
    std::unique_ptr<TempDir> elsewhere;

    bv::shell::App& app() { return *h->app; }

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
        bv::add_saved_lines("Saturday Lotto", {{"Line 1", "AI Pick", {1, 2, 3, 4, 5, 6}, "", {}, 80}},
                            h->vault_file(), "Keep");
        const fs::path archive = elsewhere->path() / "workspace.zip";
        h->dialogs->save_answer = QString::fromStdString(archive.string());
        click(named<QPushButton>(app(), "backupButton"));
        const auto& request = h->dialogs->file_requests.at(0);
        QCOMPARE(request.start_folder, QString::fromStdString(h->workspace.root().string()));
        QCOMPARE(request.filters, QStringList{"Zip Files (*.zip)"});
        QCOMPARE(request.default_suffix, QString("zip"));
        QVERIFY(request.proposed_name.startsWith("Ballvane-backup-"));
        QVERIFY(fs::exists(archive));
        QVERIFY(h->dialogs->last_text().startsWith(QString::fromStdString(
            "Workspace backup created:\n" + archive.string() + "\n\nArchived files: ")));

        fs::remove(h->vault_file());
        app().refresh_vault_ui();
        QVERIFY(named<QLabel>(app(), "vaultSummaryLabel")->text().startsWith("Saved lines: 0"));
        h->dialogs->open_answer = QString::fromStdString(archive.string());
        h->dialogs->yes_answer = true;
        click(named<QPushButton>(app(), "restoreButton"));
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
        QVERIFY(!app().access_window);
    }

    void declining_the_restore_question_writes_nothing() {
        const fs::path archive = elsewhere->path() / "workspace.zip";
        bv::create_workspace_backup(archive, h->workspace.root());
        h->dialogs->open_answer = QString::fromStdString(archive.string());
        h->dialogs->yes_answer = false;
        app().restore_workspace();
        QVERIFY(!fs::exists(h->workspace.root() / "backups"));
    }

    void a_restore_that_keeps_nobody_signed_in_returns_to_the_gate() {
        app().open_vault();
        QPointer<QWidget> vault = app().vault_window.data();
        const fs::path archive = elsewhere->path() / "signed-out.zip";
        write_zip(archive, {{"account_access.json", R"({\"accounts\": [], \"session\": {}})"}});
        h->dialogs->open_answer = QString::fromStdString(archive.string());
        h->dialogs->yes_answer = true;
        app().restore_workspace();
        QVERIFY(h->dialogs->last_text().endsWith(
            "\n\nThis backup does not keep you signed in, so Ballvane will return to the access screen."));
        QVERIFY(!app().access().current_account);
        QVERIFY(!app().isVisible());
        QVERIFY(app().access_window);
        QVERIFY(!app().access_window->has_accounts());
        QTRY_VERIFY(vault.isNull());
        QCOMPARE(named<QLabel>(app(), "accessSummaryLabel")->text(),
                 QString("First launch: create the owner account for this desktop workspace."));
    }

    void a_hostile_archive_is_refused_and_changes_nothing() {
        const fs::path archive = elsewhere->path() / "hostile.zip";
        write_zip(archive, {{"../escape.json", "{}"}, {"backups/x.zip", "x"}, {"/etc/evil.json", "{}"}});
        h->dialogs->open_answer = QString::fromStdString(archive.string());
        app().restore_workspace();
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
        app().restore_workspace();
        QVERIFY(h->dialogs->texts("error").at(0).startsWith("Could not read backup archive: "));
    }

    void an_unwritable_backup_destination_is_reported() {
        h->dialogs->save_answer =
            QString::fromStdString((h->workspace.root() / "VERSION" / "x.zip").string());
        app().backup_workspace();
        QVERIFY(h->dialogs->texts("error").at(0).startsWith("Could not create workspace backup:\n"));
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
        app().check_for_updates_action();
        QTRY_COMPARE(named<QLabel>(app(), "updateLabel")->text(),
                     QString::fromStdString("Up to date on v" + app().workspace().app_version));
        QVERIFY(h->dialogs->texts("info").at(0).startsWith(QString::fromStdString(
            "Ballvane is already on the latest release: v" + app().workspace().app_version)));
    }

    void update_check_without_a_usable_feed_says_unavailable() {
        std::ofstream(h->workspace.root() / "release_feed.json") << "[1, 2]";
        app().check_for_updates_action();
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
        QVERIFY(app().update_check_running());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        click(named<QPushButton>(app(), "updatesButton"));
        QTRY_COMPARE_WITH_TIMEOUT(named<QLabel>(app(), "updateLabel")->text(),
                                  QString("Update available: v99.0.0"), 10000);
        qunsetenv("BALLVANE_UPDATE_URL");
        QVERIFY(timer_ran_during_the_wait);
        QCOMPARE(h->dialogs->texts("info").size(), 1);
        QCOMPARE(server.requests("/feed.json").size(), std::size_t{1});
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(MaintenanceActionsTest)
#include "maintenance_actions_test.moc"
