// The tray icon's menu and the setting that keeps the app checking when the window closes.
#include <memory>

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "common/json_document.h"
#include "common/workspace.h"
#include "shell/app/app.h"
#include "shell/app/tray_icon.h"
#include "shell_test_support.h"

using bv::shell::App;
using bv::shell::TrayIcon;

namespace {

// Finds an entry by its object name, not its visible text, so a reworded label breaks just the
// test that compares labels. A missing entry throws, which lets callers use the result without a
// null check.
QAction* tray_action(TrayIcon& tray, const char* name) {
    auto* action = tray.menu()->findChild<QAction*>(name);
    if (!action)
        throw std::runtime_error(std::string("no tray action ") + name);
    return action;
}

}  // namespace

class TrayTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void the_menu_offers_open_check_now_the_setting_and_quit_in_order();
    void the_setting_is_off_by_default_and_kept_for_the_next_start();
    void with_the_setting_closing_hides_the_window_and_quit_ends_the_app();
    void without_the_setting_closing_ends_the_app();
    void check_now_fetches_every_game();

private:
    TrayIcon& attach_tray();
    std::unique_ptr<bv::test::ShellWorkspace> workspace_;
    bv::test::InstantFetch fetch_;
    std::unique_ptr<App> app_;
};

// Qt Test runs this before each test function and drops failOnWarning patterns after each one, so
// the pattern is set here again every time. The workspace comes before the app, which reads its
// stored settings from there.
void TrayTest::init() {
    QTest::failOnWarning(QRegularExpression(".*"));
    workspace_ = std::make_unique<bv::test::ShellWorkspace>();
    fetch_ = {};
    app_ = bv::test::make_test_app(std::make_shared<bv::test::FakeDialogs>(), fetch_.function());
}

void TrayTest::cleanup() {
    // The app goes first so that its workers can be seen to have ended while the workspace they
    // write to still exists.
    app_.reset();
    QVERIFY(bv::test::workers_have_ended());
    workspace_.reset();
}

// The offscreen platform has no tray, so the test gives the window one.
TrayIcon& TrayTest::attach_tray() {
    auto* tray = new TrayIcon(app_.get(), app_->windowIcon(), false);
    app_->attach_tray(tray);
    return *tray;
}

void TrayTest::the_menu_offers_open_check_now_the_setting_and_quit_in_order() {
    TrayIcon& tray = attach_tray();
    QStringList texts;
    for (QAction* action : tray.menu()->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    QCOMPARE(texts, QStringList({"Open", "Check now", "Keep checking in the tray when the window is closed",
                                 "Quit"}));
    // A checkable action is what lets trigger() flip the setting in the next test.
    QVERIFY(tray_action(tray, "trayKeepCheckingAction")->isCheckable());
}

void TrayTest::the_setting_is_off_by_default_and_kept_for_the_next_start() {
    TrayIcon& tray = attach_tray();
    QVERIFY(!app_->keep_checking_in_tray());
    QVERIFY(!tray_action(tray, "trayKeepCheckingAction")->isChecked());
    tray_action(tray, "trayKeepCheckingAction")->trigger();
    QVERIFY(app_->keep_checking_in_tray());
    // The setting is written on a worker.
    QTRY_VERIFY([] {
        const auto stored = bv::read_json_document(bv::current_workspace().desktop_settings());
        return stored && (*stored)["keep_checking_in_tray"] == true;
    }());

    // Building a second app on the same workspace stands in for a restart, which is why the stored
    // file is awaited first. `tray` belongs to the first app's session and is not used from here
    // on; the new app gets its own.
    app_ = bv::test::make_test_app(std::make_shared<bv::test::FakeDialogs>(), fetch_.function());
    QVERIFY(app_->keep_checking_in_tray());
    QVERIFY(tray_action(attach_tray(), "trayKeepCheckingAction")->isChecked());
}

void TrayTest::with_the_setting_closing_hides_the_window_and_quit_ends_the_app() {
    TrayIcon& tray = attach_tray();
    app_->set_keep_checking_in_tray(true);
    // The spy counts only what is emitted after it is connected, so it has to exist before the
    // window closes.
    QSignalSpy ended(app_.get(), &App::application_close_requested);
    app_->show();
    // close() returns false when the window declines the close event. Together with the hidden
    // window and a count of 0, this tells hiding apart from quitting.
    QVERIFY(!app_->close());
    QVERIFY(!app_->isVisible());
    QCOMPARE(ended.count(), 0);
    tray_action(tray, "trayQuitAction")->trigger();
    QCOMPARE(ended.count(), 1);
}

void TrayTest::without_the_setting_closing_ends_the_app() {
    // With a tray attached and the setting untouched, it is the setting's default that lets the
    // window close, not the lack of a tray.
    attach_tray();
    app_->show();
    QVERIFY(app_->close());
}

void TrayTest::check_now_fetches_every_game() {
    tray_action(attach_tray(), "trayCheckAction")->trigger();
    QTRY_COMPARE(fetch_.seen().size(), std::size_t(5));
    // The names are sorted in a copy because the order in which the fetches happen is not part of
    // the check. Comparing the full list also catches a game fetched twice in place of another.
    auto seen = fetch_.seen();
    std::sort(seen.begin(), seen.end());
    QCOMPARE(seen, (std::vector<std::string>{"Oz Lotto", "Powerball", "Saturday Lotto", "Set for Life",
                                             "Weekday Windfall"}));
}

BV_SHELL_TEST_MAIN(TrayTest)
#include "tray_test.moc"
