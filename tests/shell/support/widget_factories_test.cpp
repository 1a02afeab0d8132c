// The shared widget makers: how their labels wrap and show outside text, how their buttons
// answer the keyboard, and where clearing a layout could crash or leave a widget behind.
#include <memory>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "shell/support/theme.h"
#include "shell/support/widget_factories.h"
#include "shell_test_support.h"
#include "windows_test_support.h"

using namespace bv::shell;
using bv::test::fail_on_unexpected_warnings;

class WidgetFactoriesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fail_on_unexpected_warnings(); }

    void labels_show_outside_markup_as_written() {
        QWidget window;
        const QString markup = R"(<b>Division 1</b> <a href="file:///etc/passwd">claim</a>)";
        auto* label = make_text_label(&window, markup, "outside", arial(13), TEXT_PRIMARY, PANEL_PARAGRAPH);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), markup);
        QCOMPARE(label->objectName(), QString("outside"));
    }

    // A long text in a 400-pixel column: each way of wrapping takes the width it promises
    // and is tall enough for every line at that width.
    void wrapped_labels_take_their_width_and_show_every_line_data() {
        QTest::addColumn<int>("wrap");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("expected_width");
        const int centred = Qt::AlignCenter;
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        QTest::newRow("to the layout") << int(Wrap::ToLayout) << 0 << left << 400;
        QTest::newRow("at most a width") << int(Wrap::AtMost) << 240 << left << 240;
        QTest::newRow("exactly a width, centred") << int(Wrap::Exactly) << 240 << centred << 240;
    }
    void wrapped_labels_take_their_width_and_show_every_line() {
        QFETCH(int, wrap);
        QFETCH(int, width);
        QFETCH(int, alignment);
        QFETCH(int, expected_width);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        const QString text = QString("Saved lines are checked against every new draw. ").repeated(6);
        auto* label = make_text_label(&window, text, "wrapped", arial(13), TEXT_PRIMARY,
                                      {static_cast<Wrap>(wrap), width, Qt::Alignment(alignment)});
        // As the windows add them: a centred block in the middle of its slot, the others across it.
        column->addWidget(label, 0, Qt::Alignment(alignment) & Qt::AlignHCenter);
        column->addStretch(1);
        window.resize(400, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(label->wordWrap());
        QCOMPARE(label->width(), expected_width);
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        QVERIFY(label->height() > label->fontMetrics().height() * 2);
    }

    void a_label_left_on_one_line_does_not_wrap() {
        QWidget window;
        auto* label = make_text_label(&window, "Draw History", "title", arial(20, true), TEXT_PRIMARY);
        QVERIFY(!label->wordWrap());
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    }

    // Keyboard users press the focused button with Return, in the main window too.
    void return_presses_the_focused_button() {
        QWidget window;
        auto* button = make_button(&window, "Re&fresh", "refreshButton");
        QSignalSpy clicked(button, &QPushButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(button->height(), ButtonLook{}.height);
    }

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
