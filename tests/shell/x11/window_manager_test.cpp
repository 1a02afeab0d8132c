// What only a window manager shows: the secondary windows are transient for the main
// window on a real X server, so a click on the main window never buries them, also
// after the stay-on-top flip that re-creates their native windows; and every window fits
// the screen with the frame the window manager gives it.
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "shell/windows/backtest_window.h"
#include "shell/windows/draw_history_window.h"
#include "windows_test_support.h"

using namespace bv::test;

namespace {

QString run_tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The X window of a widget's window now: the platform may replace it behind the
// widget's own cached id.
quint64 x_id(const QWidget* window) {
    return window->windowHandle() ? window->windowHandle()->winId() : 0;
}

// The window a window is transient for, or 0 when it has no such tie.
quint64 transient_for(const QWidget* window) {
    const QString text = run_tool("xprop", {"-id", QString::number(x_id(window)), "WM_TRANSIENT_FOR"});
    const auto match = QRegularExpression("window id # (0x[0-9a-f]+)").match(text);
    return match.hasMatch() ? match.captured(1).toULongLong(nullptr, 16) : 0;
}

// The managed windows from the bottom of the stack to its top.
QList<quint64> stacking_order() {
    const QString text = run_tool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    QList<quint64> ids;
    for (const auto& match : QRegularExpression("0x[0-9a-f]+").globalMatch(text.section('#', 1)))
        ids << match.captured(0).toULongLong(nullptr, 16);
    return ids;
}

bool stacked_above(const QWidget* upper, const QWidget* lower) {
    const auto order = stacking_order();
    const auto up = order.indexOf(x_id(upper)), down = order.indexOf(x_id(lower));
    return up >= 0 && down >= 0 && up > down;
}

// The window the window manager has made active.
quint64 active_window() {
    const QString text = run_tool("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
    const auto match = QRegularExpression("window id # (0x[0-9a-f]+)").match(text);
    return match.hasMatch() ? match.captured(1).toULongLong(nullptr, 16) : 0;
}

// A real click of the pointer on the window's corner, as the user would make it; the
// pointer comes from elsewhere, as a click where it already rests may not reach the window.
void click_on(const QWidget* window) {
    run_tool("xdotool", {"mousemove", "--sync", "0", "0", "mousemove", "--sync", "--window",
                         QString::number(x_id(window)), "4", "4", "click", "1"});
}

}  // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> h;

    bv::shell::App& app() { return *h->app; }

    QWidget* open_window(const QString& which) { return open_secondary_window(app(), which); }

private slots:
    void init() {
        h = std::make_unique<AppHarness>();
        h->sign_in_owner();
        h->start();
        app().resize(1400, 900);
        app().show();
        QVERIFY(QTest::qWaitForWindowExposed(&app()));
    }
    void cleanup() { h.reset(); }

    void secondary_windows_stay_transient_for_and_above_the_main_window_data() {
        QTest::addColumn<QString>("which");
        for (const char* name : {"number check", "vault", "help", "account", "draw history", "backtest"})
            QTest::newRow(name) << QString(name);
    }
    void secondary_windows_stay_transient_for_and_above_the_main_window() {
        QFETCH(QString, which);
        QWidget* window = open_window(which);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(transient_for(window), x_id(&app()));
        // The flip back from stay-on-top gives the window a new native handle.
        QTRY_VERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));
        QTRY_VERIFY(window->isVisible() && window->windowHandle()->isExposed());
        QTRY_COMPARE(transient_for(window), x_id(&app()));
        // The flip hands the activation back to the window; the click comes after it.
        QTRY_COMPARE(active_window(), x_id(window));

        click_on(&app());
        QTRY_COMPARE(active_window(), x_id(&app()));
        QTRY_VERIFY(stacked_above(window, &app()));
    }

    // With its frame: the window manager adds the frame only after the window is mapped.
    void the_maximised_main_window_and_a_large_secondary_window_fit_the_screen() {
        const QRect area = app().screen()->availableGeometry();
        app().showMaximized();
        QTRY_VERIFY(app().isMaximized());
        QTRY_VERIFY(area.contains(app().frameGeometry()));
        QTRY_VERIFY(app().frameGeometry().height() > app().height());
        QWidget* window = open_window("vault");
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->frameGeometry().height() > window->height());
        QTRY_VERIFY2(area.contains(window->frameGeometry()),
                     qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                                    .arg(window->frameGeometry().x())
                                    .arg(window->frameGeometry().y())
                                    .arg(window->frameGeometry().width())
                                    .arg(window->frameGeometry().height())
                                    .arg(area.width())
                                    .arg(area.height())));
    }

    void a_window_opened_again_is_still_tied_to_the_main_window() {
        QWidget* window = open_window("vault");
        QVERIFY(window);
        QTRY_VERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));
        QTRY_COMPARE(active_window(), x_id(window));
        click_on(&app());
        QTRY_COMPARE(active_window(), x_id(&app()));
        QCOMPARE(open_window("vault"), window);
        QTRY_VERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));
        QTRY_COMPARE(transient_for(window), x_id(&app()));
        QTRY_COMPARE(active_window(), x_id(window));
        QVERIFY(stacked_above(window, &app()));
    }
};

BV_SHELL_TEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
