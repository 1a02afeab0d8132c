// The account window: what owners and members see, adding and removing accounts.
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "accounts/access_manager.h"
#include "windows_test_support.h"

using namespace bv::test;

class AccountWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> h;

    bv::shell::AccountWindow& open_window() {
        h->app->open_account_access();
        return *h->app->account_window();
    }

private slots:
    void init() {
        fail_on_unexpected_warnings();
        h = std::make_unique<AppHarness>();
    }
    void cleanup() { h.reset(); }

    void an_owner_may_add_and_remove_every_account_but_its_own() {
        h->sign_in_owner();
        bv::create_account("Morgan Lee", "morgan@example.com", "morgan-password", h->access_file());
        bv::create_account("Avery Fox", "avery@example.com", "avery-password", h->access_file(), "owner");
        h->start();
        auto& window = open_window();
        QCOMPARE(window.windowTitle(), QString("Ballvane AI Pro Account Access"));
        QCOMPARE(window.minimumSize(), QSize(820, 660));
        QVERIFY(named<QPushButton>(window, "addMemberButton")->isEnabled());
        QCOMPARE(named<QLabel>(window, "accountSummaryLabel")->text(),
                 QString("Workspace: Ballvane Desktop\nCurrent access: Riley Stone (riley@example.com)\n"
                         "Role: Owner | Plan: Studio Owner | Accounts on this desktop: 3"));
        const auto removes = buttons_with_text(&window, "Remove Account");
        QCOMPARE(removes.size(), 2);
        for (auto* button : removes) {
            QVERIFY(button->property("account_id").toString() !=
                    QString::fromStdString(h->app->access().current_account->id));
        }
        QVERIFY(visible_label_texts(&window).contains("Current Session"));
    }

    void a_member_sees_the_list_but_cannot_manage_it() {
        h->sign_in_owner();
        bv::create_account("Morgan Lee", "morgan@example.com", "morgan-password", h->access_file());
        bv::sign_in("morgan@example.com", "morgan-password", h->access_file());
        h->start();
        auto& window = open_window();
        QVERIFY(!named<QPushButton>(window, "addMemberButton")->isEnabled());
        QVERIFY(buttons_with_text(&window, "Remove Account").isEmpty());
        QCOMPARE(window.findChildren<QWidget*>("accountCard").size(), 2);
        h->app->prompt_add_member_account();
        QCOMPARE(h->dialogs->texts("info"), QStringList{"Only an owner account can add members."});
        QCOMPARE(bv::list_accounts(h->access_file()).size(), std::size_t{2});
    }

    void adding_a_member_asks_four_questions_over_the_account_window() {
        h->sign_in_owner();
        h->start();
        auto& window = open_window();
        h->dialogs->text_answers = {QString("Jordan Blake"), QString("jordan@example.com"),
                                    QString("jordan-pass")};
        h->dialogs->yes_answers = {false};
        click(named<QPushButton>(window, "addMemberButton"));
        QCOMPARE(h->dialogs->prompts.size(), std::size_t{4});
        QCOMPARE(h->dialogs->prompts[0].text, QString("Member display name:"));
        QCOMPARE(h->dialogs->prompts[1].text, QString("Member email:"));
        QCOMPARE(h->dialogs->prompts[2].kind, QString("password"));
        QCOMPARE(h->dialogs->prompts[2].text, QString("Temporary password for this member:"));
        QCOMPARE(h->dialogs->prompts[3].text, QString("Should this new account also have owner access?"));
        for (const auto& prompt : h->dialogs->prompts)
            QCOMPARE(prompt.parent, &window);
        // The account is made on a worker: hashing and the store's lock may take a while.
        QTRY_COMPARE(h->dialogs->texts("info"), QStringList{"The new account was added successfully."});
        const auto accounts = bv::list_accounts(h->access_file());
        QCOMPARE(accounts.size(), std::size_t{2});
        QCOMPARE(accounts[1].role, std::string("member"));
        QCOMPARE(window.findChildren<QWidget*>("accountCard").size(), 2);
    }

    void cancelling_any_prompt_adds_nothing() {
        h->sign_in_owner();
        h->start();
        open_window();
        for (int answered = 0; answered < 3; ++answered) {
            h->dialogs->text_answers.clear();
            for (int i = 0; i < answered; ++i)
                h->dialogs->text_answers.push_back(QString("x%1@example.com").arg(i));
            h->dialogs->text_answers.push_back(std::nullopt);
            h->app->prompt_add_member_account();
            QCOMPARE(bv::list_accounts(h->access_file()).size(), std::size_t{1});
        }
        QVERIFY(h->dialogs->shown.empty());
    }

    void an_email_in_use_is_refused_over_the_account_window() {
        h->sign_in_owner();
        h->start();
        auto& window = open_window();
        h->dialogs->text_answers = {QString("Twin"), QString("riley@example.com"), QString("twin-password")};
        h->dialogs->yes_answers = {true};
        click(named<QPushButton>(window, "addMemberButton"));
        QTRY_COMPARE(h->dialogs->texts("error"), QStringList{"That email is already in use."});
        QCOMPARE(bv::list_accounts(h->access_file()).size(), std::size_t{1});
    }

    void an_owner_removes_another_owner() {
        h->sign_in_owner();
        bv::create_account("Avery Fox", "avery@example.com", "avery-password", h->access_file(), "owner");
        h->start();
        auto& window = open_window();
        h->dialogs->yes_answers = {true};
        click(buttons_with_text(&window, "Remove Account").front());
        QCOMPARE(h->dialogs->texts("question"), QStringList{"Remove this desktop account from Ballvane?"});
        QTRY_COMPARE(window.findChildren<QWidget*>("accountCard").size(), 1);
        const auto accounts = bv::list_accounts(h->access_file());
        QCOMPARE(accounts.size(), std::size_t{1});
        QCOMPARE(accounts[0].display_name, std::string("Riley Stone"));
        QVERIFY(buttons_with_text(&window, "Remove Account").isEmpty());
    }

    void opening_it_again_keeps_one_window() {
        h->sign_in_owner();
        h->start();
        QPointer<bv::shell::AccountWindow> first = &open_window();
        h->app->open_account_access();
        QCOMPARE(h->app->account_window(), first.data());
        QCOMPARE(h->app->findChildren<bv::shell::AccountWindow*>().size(), 1);
    }
};

QTEST_MAIN(AccountWindowTest)
#include "account_window_test.moc"
