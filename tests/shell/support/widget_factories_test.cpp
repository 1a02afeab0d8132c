// The shared widget helpers, where a fault shows as a crash or a leftover widget.
#include <memory>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "shell/support/widget_factories.h"
#include "shell_test_support.h"
#include "windows_test_support.h"

using namespace bv::shell;
using bv::test::fail_on_unexpected_warnings;

class WidgetFactoriesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fail_on_unexpected_warnings(); }

    // The list a button redraws from its own click: the button must outlive the click.
    void clearing_a_layout_from_a_button_in_it_keeps_the_button_until_the_click_ends() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* button = new QPushButton("Redraw", &window);
        column->addWidget(button);
        auto* row = new QHBoxLayout;
        QPointer<QLabel> nested = new QLabel("nested", &window);
        row->addWidget(nested);
        column->addLayout(row);
        column->addStretch(1);
        QPointer<QPushButton> clicked = button;
        bool still_alive_after_clear = false;
        connect(button, &QPushButton::clicked, &window, [&] {
            clear_layout(column);
            still_alive_after_clear = clicked && !clicked->isVisible();
        });
        window.show();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(still_alive_after_clear);
        QCOMPARE(column->count(), 0);
        QVERIFY(nested && !nested->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!clicked);
        QVERIFY(!nested);
    }

    // A window closed before the deferred deletions run takes what it cleared with it.
    void widgets_cleared_from_a_window_go_with_the_window() {
        auto window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        QPointer<QLabel> label = new QLabel("old", window.get());
        column->addWidget(label);
        clear_layout(column);
        QVERIFY(label);
        window.reset();
        QVERIFY(!label);
    }

    void clearing_an_empty_or_missing_layout_does_nothing() {
        QWidget window;
        clear_layout(window.layout());
        auto* column = new QVBoxLayout(&window);
        clear_layout(column);
        QCOMPARE(column->count(), 0);
    }
};

BV_SHELL_TEST_MAIN(WidgetFactoriesTest)
#include "widget_factories_test.moc"
