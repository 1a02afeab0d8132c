// The access gate on its own: the first start's owner form and the later sign-in.
#include <filesystem>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include "accounts/access_manager.h"
#include "shell/state/official_mailbox.h"
#include "shell/support/dialog_provider.h"
#include "shell/support/ui_images.h"
#include "shell/windows/access_window.h"
#include "windows_test_support.h"

using bv::shell::AccessWindow;
using namespace bv::test;

class AccessGateTest : public QObject {
    Q_OBJECT

public slots:
    // The gate's writes come back through a mailbox as in the application.
    void deliver_official_mail() { mailbox->deliver(); }

private:
    std::shared_ptr<bv::shell::OfficialMailbox> mailbox = std::make_shared<bv::shell::OfficialMailbox>(this);
    bv::shell::WriteQueue writes{
        [box = mailbox](std::function<void()> call) { return box->post(std::move(call)); }};
    std::unique_ptr<ShellWorkspace> workspace;
    std::unique_ptr<bv::detail::ScopedPasswordHashIterations> fast_hashing;
    bv::shell::UiImageCache images;
    ScriptedDialogs dialogs;
    std::filesystem::path access_file;
    std::vector<bv::AccountView> authenticated;
    int close_app_calls = 0;

    QPointer<AccessWindow> open_gate(bool has_accounts) {
        auto* gate = new AccessWindow(nullptr, images, dialogs, writes, access_file, has_accounts);
        connect(gate, &AccessWindow::authenticated, this,
                [this](const bv::AccountView& account) { authenticated.push_back(account); });
        connect(gate, &AccessWindow::close_app_requested, this, [this] { ++close_app_calls; });
        return gate;
    }

    void fill_owner_form(AccessWindow* gate, const QString& password, const QString& confirm) {
        QTest::keyClicks(named<QLineEdit>(*gate, "nameEntry"), "  Riley Stone  ");
        QTest::keyClicks(named<QLineEdit>(*gate, "emailEntry"), " riley@example.com ");
        QTest::keyClicks(named<QLineEdit>(*gate, "passwordEntry"), password);
        QTest::keyClicks(named<QLineEdit>(*gate, "confirmEntry"), confirm);
    }

private slots:
    void cleanupTestCase() { mailbox->close(); }
    void init() {
        fail_on_unexpected_warnings();
        workspace = std::make_unique<ShellWorkspace>(false);
        fast_hashing = std::make_unique<bv::detail::ScopedPasswordHashIterations>(1000);
        access_file = workspace->root() / "account_access.json";
        dialogs = ScriptedDialogs();
        authenticated.clear();
        close_app_calls = 0;
    }
    void cleanup() {
        for (auto* widget : QApplication::topLevelWidgets())
            delete widget;
        fast_hashing.reset();
        workspace.reset();
    }

    void first_start_asks_for_the_owner_account_with_four_entries() {
        auto gate = open_gate(false);
        QCOMPARE(gate->windowTitle(), QString("Ballvane AI Pro Access"));
        QCOMPARE(gate->size(), QSize(540, 700));
        QCOMPARE(gate->minimumSize(), gate->maximumSize());
        QVERIFY(find_named<QLineEdit>(gate, "nameEntry") && find_named<QLineEdit>(gate, "confirmEntry"));
        QCOMPARE(gate->findChildren<QLineEdit*>().size(), 4);
        QCOMPARE(named<QLineEdit>(*gate, "nameEntry")->placeholderText(), QString("Your name"));
        for (QLineEdit* masked :
             {named<QLineEdit>(*gate, "passwordEntry"), named<QLineEdit>(*gate, "confirmEntry")}) {
            QCOMPARE(masked->echoMode(), QLineEdit::Password);
            QCOMPARE(masked->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, masked),
                     int('*'));
        }
        QCOMPARE(named<QLineEdit>(*gate, "confirmEntry")->placeholderText(), QString("Confirm password"));
        QVERIFY(visible_label_texts(gate).contains("Create The Owner Account"));
        QCOMPARE(named<QPushButton>(*gate, "accessSubmitButton")->text(), QString("Create Owner Account"));
        QTRY_VERIFY(named<QLineEdit>(*gate, "nameEntry")->hasFocus());
    }

    void mismatched_passwords_refuse_before_the_store_and_keep_the_entries() {
        auto gate = open_gate(false);
        QTest::keyClicks(named<QLineEdit>(*gate, "emailEntry"), "not-an-email");
        QTest::keyClicks(named<QLineEdit>(*gate, "passwordEntry"), "short");
        QTest::keyClicks(named<QLineEdit>(*gate, "confirmEntry"), "shorter");
        click(named<QPushButton>(*gate, "accessSubmitButton"));
        QCOMPARE(dialogs.texts("error"), QStringList{"Passwords do not match."});
        QCOMPARE(dialogs.shown.back().title, QString("Ballvane AI Pro"));
        QVERIFY(!std::filesystem::exists(access_file));
        QVERIFY(gate && gate->isVisible());
        QCOMPARE(named<QLineEdit>(*gate, "emailEntry")->text(), QString("not-an-email"));
        QCOMPARE(named<QLineEdit>(*gate, "passwordEntry")->text(), QString("short"));
        QVERIFY(authenticated.empty());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void creating_the_owner_signs_it_in_and_closes_the_gate_without_ending_the_app() {
        auto gate = open_gate(false);
        fill_owner_form(gate, "correct-horse", "correct-horse");
        click(named<QPushButton>(*gate, "accessSubmitButton"));
        QTRY_COMPARE(authenticated.size(), std::size_t{1});
        QVERIFY(dialogs.shown.empty());
        QCOMPARE(authenticated[0].display_name, std::string("Riley Stone"));
        QCOMPARE(authenticated[0].email, std::string("riley@example.com"));
        QCOMPARE(authenticated[0].role, std::string("owner"));
        QTRY_VERIFY(gate.isNull());
        QCOMPARE(close_app_calls, 0);
        QCOMPARE(bv::get_current_account(access_file)->email, std::string("riley@example.com"));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void a_refusal_of_the_store_is_shown_unchanged() {
        auto gate = open_gate(false);
        fill_owner_form(gate, "short", "short");
        click(named<QPushButton>(*gate, "accessSubmitButton"));
        QTRY_COMPARE(dialogs.texts("error").size(), 1);
        QCOMPARE(dialogs.texts("error")[0], QString("Password must be at least 8 characters long."));
        QVERIFY(gate && authenticated.empty());
    }

    void sign_in_form_has_email_and_password_only() {
        bv::create_account("Sam", "sam@example.com", "sam-password", access_file, "owner");
        auto gate = open_gate(true);
        QVERIFY(!find_named<QLineEdit>(gate, "nameEntry") && !find_named<QLineEdit>(gate, "confirmEntry"));
        QCOMPARE(gate->findChildren<QLineEdit*>().size(), 2);
        QVERIFY(visible_label_texts(gate).contains("Sign In To Your Desktop Access"));
        QCOMPARE(named<QPushButton>(*gate, "accessSubmitButton")->text(), QString("Unlock Ballvane"));
        QTRY_VERIFY(named<QLineEdit>(*gate, "emailEntry")->hasFocus());
    }

    void wrong_password_keeps_the_gate_and_right_one_lets_in() {
        bv::create_account("Sam", "sam@example.com", "sam-password", access_file, "owner");
        auto gate = open_gate(true);
        QTest::keyClicks(named<QLineEdit>(*gate, "emailEntry"), "sam@example.com ");
        QTest::keyClicks(named<QLineEdit>(*gate, "passwordEntry"), "wrong-password");
        click(named<QPushButton>(*gate, "accessSubmitButton"));
        QTRY_COMPARE(dialogs.texts("error").size(), 1);
        QVERIFY(gate && authenticated.empty());
        QVERIFY(named<QPushButton>(*gate, "accessSubmitButton")->isEnabled());
        named<QLineEdit>(*gate, "passwordEntry")->clear();
        QTest::keyClicks(named<QLineEdit>(*gate, "passwordEntry"), "sam-password");
        click(named<QPushButton>(*gate, "accessSubmitButton"));
        QTRY_COMPARE(authenticated.size(), std::size_t{1});
        QCOMPARE(authenticated[0].display_name, std::string("Sam"));
        QTRY_VERIFY(gate.isNull());
    }

    void return_in_an_entry_does_not_submit() {
        bv::create_account("Sam", "sam@example.com", "sam-password", access_file, "owner");
        auto gate = open_gate(true);
        QTest::keyClicks(named<QLineEdit>(*gate, "emailEntry"), "sam@example.com");
        QTest::keyClicks(named<QLineEdit>(*gate, "passwordEntry"), "sam-password");
        QTest::keyClick(named<QLineEdit>(*gate, "passwordEntry"), Qt::Key_Return);
        QVERIFY(authenticated.empty());
    }

    void closing_the_gate_window_ends_the_application() {
        auto gate = open_gate(true);
        gate->close();
        QCOMPARE(close_app_calls, 1);
        QTRY_VERIFY(gate.isNull());
    }

    void the_real_password_prompt_masks_with_stars_and_gives_the_text() {
        bv::shell::QtDialogProvider real;
        QPointer<QLineEdit> seen;
        int mask = 0;
        QTimer::singleShot(0, [&] {
            auto* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            seen = dialog->findChild<QLineEdit*>();
            QVERIFY(seen);
            mask = seen->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, seen);
            QTest::keyClicks(seen, "temp-pass-1");
            QTest::keyClick(seen, Qt::Key_Return);
        });
        const auto answer =
            real.ask_password(nullptr, "Ballvane AI Pro", "Temporary password for this member:");
        QCOMPARE(answer, std::optional<QString>(QString("temp-pass-1")));
        QCOMPARE(mask, int('*'));
    }

    void the_gate_comes_to_the_front_for_a_moment() {
        auto gate = open_gate(true);
        QVERIFY(gate->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QTRY_VERIFY_WITH_TIMEOUT(!gate->windowFlags().testFlag(Qt::WindowStaysOnTopHint), 2000);
        QVERIFY(gate->isVisible());
        QVERIFY(!gate->windowIcon().isNull());
    }
};

// The access side of the main window: first start, remembered session, sign-out.
class AccessFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> h;

    void finish_startup(bv::shell::App& app) {
        QTRY_VERIFY_WITH_TIMEOUT(app.startup_state().finished, 8000);
        QVERIFY(app.isVisible());
    }

private slots:
    void init() {
        fail_on_unexpected_warnings();
        h = std::make_unique<AppHarness>();
    }
    void cleanup() { h.reset(); }

    void first_start_opens_the_gate_and_the_owner_lands_in_the_window() {
        auto& app = h->start(true);
        QVERIFY(app.access_window());
        QVERIFY(!app.isVisible());
        QVERIFY(!app.startup_state().started);
        QCOMPARE(named<QLabel>(app, "accessSummaryLabel")->text(),
                 QString("First launch: create the owner account for this desktop workspace."));
        auto* gate = app.access_window();
        QTest::keyClicks(named<QLineEdit>(*gate, "nameEntry"), "Riley Stone");
        QTest::keyClicks(named<QLineEdit>(*gate, "emailEntry"), "riley@example.com");
        QTest::keyClicks(named<QLineEdit>(*gate, "passwordEntry"), "riley-password");
        QTest::keyClicks(named<QLineEdit>(*gate, "confirmEntry"), "riley-password");
        click(named<QPushButton>(*gate, "accessSubmitButton"));
        QTRY_VERIFY(!app.access_window());
        QVERIFY(app.startup_state().started);
        QCOMPARE(named<QLabel>(app, "accessSummaryLabel")->text(),
                 QString("Signed in as Riley Stone.\nriley@example.com\nOwner access | Studio Owner"));
        QCOMPARE(named<QPushButton>(app, "accessOpenButton")->text(), QString("Open Account"));
        QVERIFY(named<QPushButton>(app, "accessSignOutButton")->isEnabled());
        finish_startup(app);
    }

    void a_remembered_session_skips_the_gate() {
        h->sign_in_owner();
        auto& app = h->start(true);
        QVERIFY(!app.access_window());
        QVERIFY(app.startup_state().started);
        QCOMPARE(app.access().current_account->display_name, std::string("Riley Stone"));
    }

    void sign_out_closes_every_window_and_sign_in_shows_the_window_again_without_a_new_startup() {
        h->sign_in_owner();
        auto& app = h->start(true);
        finish_startup(app);
        app.open_help();
        app.open_vault();
        app.open_number_check();
        app.open_account_access();
        QPointer<QWidget> windows[] = {app.help_window(), app.vault_window(), app.check_window(),
                                       app.account_window()};
        h->dialogs->yes_answer = true;
        click(named<QPushButton>(app, "accessSignOutButton"));
        QCOMPARE(h->dialogs->texts("question").back(), QString("Sign out of Ballvane on this desktop now?"));
        for (auto& window : windows)
            QTRY_VERIFY(window.isNull());
        QVERIFY(!app.help_window() && !app.vault_window() && !app.check_window() && !app.account_window());
        QVERIFY(!app.isVisible());
        QVERIFY(app.access_window());
        QVERIFY(app.access_window()->has_accounts());
        QVERIFY(!bv::get_current_account(h->access_file()));
        QCOMPARE(named<QLabel>(app, "accessSummaryLabel")->text(),
                 QString("Login required. Sign in to unlock live data, vault tracking, and exports."));
        QVERIFY(!named<QPushButton>(app, "accessSignOutButton")->isEnabled());

        auto* gate = app.access_window();
        QTest::keyClicks(named<QLineEdit>(*gate, "emailEntry"), "riley@example.com");
        QTest::keyClicks(named<QLineEdit>(*gate, "passwordEntry"), "riley-password");
        click(named<QPushButton>(*gate, "accessSubmitButton"));
        QTRY_VERIFY(app.isVisible());
        QVERIFY(!app.startup_splash());
        QVERIFY(app.startup_state().finished);
    }

    void declining_the_sign_out_question_changes_nothing() {
        h->sign_in_owner();
        auto& app = h->start();
        h->dialogs->yes_answer = false;
        app.sign_out_current_account();
        QVERIFY(app.access().current_account);
        QVERIFY(bv::get_current_account(h->access_file()));
        QVERIFY(!app.access_window());
    }

    void closing_the_gate_after_a_sign_out_ends_the_application() {
        h->sign_in_owner();
        auto& app = h->start();
        app.sign_out_current_account();
        QSignalSpy ending(&app, &bv::shell::App::application_close_requested);
        QTRY_VERIFY(app.access_window());
        app.access_window()->close();
        QCOMPARE(ending.count(), 1);
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int status = 0;
    {
        AccessGateTest gate;
        status |= QTest::qExec(&gate, argc, argv);
    }
    {
        AccessFlowTest flow;
        status |= QTest::qExec(&flow, argc, argv);
    }
    return status;
}
#include "access_gate_test.moc"
