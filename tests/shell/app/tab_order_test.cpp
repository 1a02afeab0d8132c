// Tab walks every window in its visual order: top to bottom, and left to right within a
// row, from the first control round to it again.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "shell/windows/backtest_window.h"
#include "shell/windows/draw_history_window.h"
#include "vault/vault_manager.h"
#include "windows_test_support.h"

using namespace bv::test;

namespace {

QString name_of(const QWidget* widget) {
    if (!widget)
        return "(none)";
    return widget->objectName().isEmpty() ? QString("<%1>").arg(widget->metaObject()->className())
                                          : widget->objectName();
}

// The first control of the window that Tab stops at.
QWidget* first_stop(QWidget* window) {
    for (QWidget* next = window->nextInFocusChain(); next != window; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->window() == window && next->isVisibleTo(window) &&
            next->isEnabled())
            return next->focusProxy() ? next->focusProxy() : next;
    }
    return nullptr;
}

// The controls that Tab visits from `first`, until focus comes back to it (or leaves
// the window, or a control keeps Tab to itself).
QStringList tab_chain(QWidget* first) {
    first->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([first] { return QApplication::focusWidget() == first; }))
        return {QString("(focus refused by %1)").arg(name_of(first))};
    QWidget* start = QApplication::focusWidget();
    QStringList names{name_of(start)};
    for (int step = 0; step < 60; ++step) {
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(before, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == start)
            break;
        names << (now == before ? QString("(Tab kept by %1)").arg(name_of(now)) : name_of(now));
        if (!now || now == before || now->window() != start->window())
            break;
    }
    return names;
}

// What the fetch assembles when no page and no service answers.
bv::OfficialGameData offline_record(const std::string& game) {
    return bv::test::offline_official_record(
        game, "latest results failed: Could not resolve host: api.thelott.com");
}

const QStringList SIDEBAR = {"gameMenu",
                             "linesMenu",
                             "systemsMenu",
                             "systemGameCountMenu",
                             "systemOnlyCheckBox",
                             "generateButton",
                             "checkNumbersButton",
                             "saveRunButton",
                             "lineVaultButton",
                             "accountAccessButton",
                             "exportButton",
                             "updatesButton",
                             "backupButton",
                             "restoreButton",
                             "drawHistoryButton",
                             "importHistoryButton",
                             "fillMissingDrawsButton",
                             "backtestButton",
                             "accessOpenButton",
                             "accessSignOutButton",
                             "refreshButton",
                             "helpButton",
                             "resultsScroll",
                             "snapshotScroll"};

}  // namespace

class TabOrderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> h;
    bv::shell::App& app() { return *h->app; }

    void show_main_window(bv::shell::OfficialFetch fetch) {
        h->app = make_test_app(h->dialogs, std::move(fetch));
        app().resize(1180, 720);
        app().show();
        QVERIFY(QTest::qWaitForWindowActive(&app()));
    }

    // Opens the window of the row and returns it, ready for the keyboard.
    QWidget* open(const QString& which) {
        h->sign_in_owner();
        if (which == "main window online") {
            show_main_window(h->fetch.function());
            click(named<QPushButton>(app(), "refreshButton"));
            const bool shown =
                QTest::qWaitFor([this] { return named(app(), "openPlayButton")->isEnabled(); });
            return shown ? &app() : nullptr;
        }
        if (which == "main window offline") {
            show_main_window([](const std::string& game) { return offline_record(game); });
            click(named<QPushButton>(app(), "refreshButton"));
            const bool shown =
                QTest::qWaitFor([this] { return named(app(), "retryFetchButton")->isVisibleTo(&app()); });
            return shown ? &app() : nullptr;
        }
        bv::create_account("Morgan Lee", "morgan@example.com", "morgan-password", h->access_file());
        bv::add_saved_lines("Saturday Lotto", {{"Line 1", "AI Pick", {3, 11, 19, 24, 35, 42}, "", {}, 84}},
                            h->vault_file(), "Weekend", "", {"Saturday"});
        show_main_window(h->fetch.function());
        QWidget* window = nullptr;
        if (which == "number check") {
            app().open_number_check();
            window = app().check_window();
        } else if (which == "vault") {
            app().open_vault();
            window = app().vault_window();
        } else if (which == "help") {
            app().open_help();
            window = app().help_window();
        } else if (which == "account") {
            app().open_account_access();
            window = app().account_window();
        } else if (which == "draw history") {
            app().open_draw_history();
            window = app().history_window();
        } else if (which == "backtest") {
            app().open_backtest();
            window = app().backtest_window();
        } else {
            bv::sign_out(h->access_file());
            if (which == "access gate first start")
                std::filesystem::remove(h->access_file());
            app().refresh_access_ui();
            app().show_access_gate();
            window = app().access_window();
        }
        // Walked once its brief stay on top has ended and it was re-created.
        if (!window ||
            !QTest::qWaitFor([window] { return !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }))
            return nullptr;
        // The offscreen platform keeps the re-created window as its focus window without
        // telling the widgets again.
        QApplication::setActiveWindow(window);
        return QTest::qWaitFor([window] { return window->isActiveWindow(); }) ? window : nullptr;
    }

private slots:
    void init() {
        fail_on_unexpected_warnings();
        h = std::make_unique<AppHarness>();
    }
    void cleanup() { h.reset(); }

    void tab_follows_the_visual_order_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QStringList>("expected");
        // The sidebar's column and its pinned row, the results, then the right column.
        QTest::newRow("main window online")
            << "main window online"
            << SIDEBAR + QStringList{"openPlayButton",  "openRulesButton", "openResultsButton",
                                     "vaultOpenButton", "vaultSaveButton", "qt_tabwidget_tabbar"};
        QTest::newRow("main window offline")
            << "main window offline"
            << SIDEBAR + QStringList{"retryFetchButton", "vaultOpenButton", "vaultSaveButton",
                                     "qt_tabwidget_tabbar"};
        QTest::newRow("number check")
            << "number check" << QStringList{"mainNumbersEntry", "checkNumbersSubmit", "checkCancelButton"};
        QTest::newRow("vault") << "vault"
                               << QStringList{"vaultSaveButton", "vaultRefreshButton", "qt_tabwidget_tabbar",
                                              "savedLinesFrame", "deleteLineButton"};
        QTest::newRow("help") << "help" << QStringList{"qt_tabwidget_tabbar", "helpText"};
        QTest::newRow("account") << "account"
                                 << QStringList{"addMemberButton", "accountRefreshButton",
                                                "accountSignOutButton", "accountsFrame",
                                                "removeAccountButton"};
        QTest::newRow("draw history")
            << "draw history"
            << QStringList{"drawHistoryNumbersEntry",  "drawHistoryDateFromEntry", "drawHistoryDateToEntry",
                           "drawHistoryDrawFromEntry", "drawHistoryDrawToEntry",   "drawHistoryTable",
                           "numberSummaryTable"};
        QTest::newRow("backtest") << "backtest"
                                  << QStringList{
                                         "backtestGameMenu",       "backtestDrawsEntry",  "backtestLinesMenu",
                                         "backtestSystemSizeMenu", "backtestSystemsMenu", "backtestSeedEntry",
                                         "backtestDividendsBox",   "backtestRunButton",   "backtestTable"};
        QTest::newRow("access gate") << "access gate"
                                     << QStringList{"emailEntry", "passwordEntry", "accessSubmitButton"};
        QTest::newRow("access gate first start")
            << "access gate first start"
            << QStringList{"nameEntry", "emailEntry", "passwordEntry", "confirmEntry", "accessSubmitButton"};
    }
    void tab_follows_the_visual_order() {
        QFETCH(QString, which);
        QFETCH(QStringList, expected);
        QWidget* window = open(which);
        QVERIFY(window);
        QWidget* first = first_stop(window);
        QVERIFY(first);
        const QStringList chain = tab_chain(first);
        QVERIFY2(chain == expected, qPrintable(chain.join(", ")));
    }
};

BV_SHELL_TEST_MAIN(TabOrderTest)
#include "tab_order_test.moc"
