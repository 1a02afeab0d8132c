// Every window fits the screen it opens on, frame included, and what it shows stays in
// reach: run on a 1920x1080 screen, once as it is and once scaled by 2 (QT_SCALE_FACTOR),
// where the same screen holds only 960x540 of the application's pixels.
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "shell/windows/access_window.h"
#include "shell/windows/backtest_window.h"
#include "shell/windows/draw_history_window.h"
#include "windows_test_support.h"

using namespace bv::test;

namespace {

QRect screen_area(const QWidget& window) {
    return window.screen()->availableGeometry();
}

// The part of `widget` that its window and the scroll areas around it leave in sight, in
// its own pixels.
QRect shown_part(const QWidget* widget) {
    const QPoint corner = widget->mapTo(widget->window(), QPoint());
    QRect shown = widget->rect() & widget->window()->rect().translated(-corner);
    for (const QWidget* outer = widget->parentWidget(); outer && !outer->isWindow();
         outer = outer->parentWidget()) {
        if (const auto* scroll = qobject_cast<const QAbstractScrollArea*>(outer)) {
            const QWidget* viewport = scroll->viewport();
            shown &= QRect(viewport->mapTo(widget->window(), QPoint()), viewport->size())
                         .translated(-widget->mapTo(widget->window(), QPoint()));
        }
    }
    return shown;
}

bool wholly_in_sight(const QWidget* widget) {
    return widget->isVisible() && shown_part(widget) == widget->rect();
}

// As a user reaches a control: the Tab key moves the focus to it, and the scroll area
// around it follows the focus.
bool reach_by_tab(QWidget* window, QWidget* target) {
    for (int step = 0; step < 20 && !target->hasFocus(); ++step)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
    return target->hasFocus();
}

}  // namespace

class WindowFitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> h;

    bv::shell::App& app() { return *h->app; }

    // The window as it opens at the end of the start-up: maximised, and with no window
    // manager here, placed by the application itself.
    void open_main_window() {
        h->sign_in_owner();
        h->start(true);
        QTRY_VERIFY_WITH_TIMEOUT(app().startup_state().finished, 15000);
        QVERIFY(QTest::qWaitForWindowExposed(&app()));
    }

    QWidget* open_window(const QString& which) { return open_secondary_window(app(), which); }

private slots:
    void init() {
        fail_on_unexpected_warnings();
        h = std::make_unique<AppHarness>();
    }
    void cleanup() { h.reset(); }

    void the_main_window_takes_the_available_screen_where_it_would_be_maximised() {
        open_main_window();
        QVERIFY(app().auto_maximize_window);
        QCOMPARE(app().frameGeometry(), screen_area(app()));
        // The status bar and the right edge of the side panel are on the screen.
        auto* status = named<QWidget>(app(), "statusBar");
        QVERIFY(screen_area(app()).contains(QRect(status->mapToGlobal(QPoint()), status->size())));
        QVERIFY(app().minimumWidth() <= screen_area(app()).width());
        QVERIFY(app().minimumHeight() <= screen_area(app()).height());
    }

    void the_splash_opens_whole_in_the_middle_of_the_screen() {
        h->sign_in_owner();
        h->start(true);
        QPointer<QWidget> splash = app().startup_splash();
        QVERIFY(splash);
        QVERIFY(QTest::qWaitForWindowExposed(splash));
        const QRect area = screen_area(*splash);
        QVERIFY(area.contains(splash->frameGeometry()));
        QVERIFY((splash->frameGeometry().center() - area.center()).manhattanLength() <= 2);
        QVERIFY(wholly_in_sight(named<QWidget>(*splash, "splashStatus")));
        QTRY_VERIFY_WITH_TIMEOUT(app().startup_state().finished, 15000);
    }

    void a_window_sized_for_a_larger_screen_shrinks_onto_this_one() {
        h->sign_in_owner();
        h->start();
        app().resize(2400, 1500);
        app().move(300, 200);
        app().show();
        QVERIFY(QTest::qWaitForWindowExposed(&app()));
        QVERIFY(screen_area(app()).contains(app().frameGeometry()));
    }

    void every_secondary_window_opens_inside_the_screen_data() {
        QTest::addColumn<QString>("which");
        for (const char* name : {"number check", "vault", "help", "account", "draw history", "backtest"})
            QTest::newRow(name) << QString(name);
    }
    void every_secondary_window_opens_inside_the_screen() {
        QFETCH(QString, which);
        open_main_window();
        QWidget* window = open_window(which);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY2(screen_area(*window).contains(window->frameGeometry()),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())));
        // What the window shows is there to scroll to, never cut off at its edge.
        auto* body = named<QWidget>(*window, "windowBody");
        QVERIFY(body->width() >= body->minimumSizeHint().width());
        QVERIFY(body->height() >= body->minimumSizeHint().height());
    }

    void the_official_links_vault_and_analytics_cards_are_in_sight() {
        open_main_window();
        // At 960x540 the snapshot panel scrolls; what matters is that it is reached.
        const bool scaled = app().screen()->size().height() < 1000;
        for (const char* name : {"openPlayButton", "openRulesButton", "openResultsButton", "vaultCard",
                                 "analyticsCard", "chartTabs"}) {
            auto* widget = named<QWidget>(app(), name);
            if (scaled) {
                named<QScrollArea>(app(), "windowScroll")->ensureWidgetVisible(widget);
                named<QScrollArea>(app(), "snapshotScroll")->ensureWidgetVisible(widget);
                QVERIFY2(!shown_part(widget).isEmpty(), name);
            } else {
                QVERIFY2(wholly_in_sight(widget), name);
            }
        }
    }

    void the_gate_fits_the_screen_and_its_button_is_reached() {
        auto& window = h->start(true);
        bv::shell::AccessWindow* gate = window.access_window();
        QVERIFY(gate);
        QVERIFY(QTest::qWaitForWindowExposed(gate));
        QVERIFY(screen_area(*gate).contains(gate->frameGeometry()));
        auto* submit = named<QPushButton>(*gate, "accessSubmitButton");
        QVERIFY(reach_by_tab(gate, submit));
        QVERIFY(wholly_in_sight(submit));
    }
};

BV_SHELL_TEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
