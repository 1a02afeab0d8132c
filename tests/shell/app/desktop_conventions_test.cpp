// The main window and its secondary windows behave as desktop windows do: the wheel, the
// keyboard, window placement, scrolling of a new run, and texts from outside kept plain.
#include <filesystem>

#include <QtTest/qtestspontaneevent.h>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include "common/app_paths.h"
#include "shell/support/keyboard_shortcuts.h"
#include "shell/support/ui_images.h"
#include "shell/windows/draw_history_window.h"
#include "windows_test_support.h"

using namespace bv::test;

namespace {

// A version or name from outside that would turn into a live link if read as markup.
const QString HOSTILE = R"(9.9<a href="file:///etc/passwd">click</a>)";

// Sends one wheel event to the middle of the widget. A notch of a common mouse is 120 units and
// turning down is negative, so one step is -120 and two steps are -240 in a single event.
void turn_wheel(QWidget* widget, int steps_down) {
    const QPointF inside(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(inside, widget->mapToGlobal(inside), QPoint(), QPoint(0, -120 * steps_down),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // As from the mouse: only such wheel events travel on to the parents (sendEvent
    // would mark it as sent by code).
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(widget, &wheel);
}

}  // namespace

// Every test runs on a harness of its own, built in init() and dropped in cleanup(), so app() may
// be used only while a test runs.
class DesktopConventionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> h;

    // Looked up anew on each call, because one test puts another App into the harness; a reference
    // kept from before would then point to the old one.
    bv::shell::App& app() { return *h->app; }

    // A failed QVERIFY in here leaves only this helper. The failure is recorded, but the calling
    // test runs on.
    void show_main_window(int width, int height) {
        app().resize(width, height);
        app().show();
        QVERIFY(QTest::qWaitForWindowExposed(&app()));
    }

    // Opens the window as a user would, with a click on its sidebar button, and returns the
    // pointer the app then holds; callers check it for null. Any name not matched above the last
    // lines opens the help window, so a mistyped row name would test help instead of failing.
    QWidget* open_window(const QString& which) {
        if (which == "number check") {
            click(named<QPushButton>(app(), "checkNumbersButton"));
            return app().check_window();
        }
        if (which == "vault") {
            click(named<QPushButton>(app(), "lineVaultButton"));
            return app().vault_window();
        }
        if (which == "account") {
            click(named<QPushButton>(app(), "accountAccessButton"));
            return app().account_window();
        }
        if (which == "draw history") {
            click(named<QPushButton>(app(), "drawHistoryButton"));
            return app().history_window();
        }
        click(named<QPushButton>(app(), "helpButton"));
        return app().help_window();
    }

private slots:
    // Qt Test calls this before each test and each data row. The warning check is set up first so
    // that building the harness already falls under it.
    void init() {
        fail_on_unexpected_warnings();
        h = std::make_unique<AppHarness>();
    }
    // Also runs after a failed test, so no harness and none of its windows reach into the next
    // one.
    void cleanup() { h.reset(); }

    void the_wheel_scrolls_the_sidebar_past_an_unfocused_menu() {
        h->sign_in_owner();
        h->start();
        show_main_window(1180, 720);
        auto* lines = named<QComboBox>(app(), "linesMenu");
        auto* sidebar = named<QScrollArea>(app(), "sidebarScroll")->verticalScrollBar();
        // Without a scroll range the bar's value could not rise above 0, and the check after the
        // wheel would fail for the wrong reason.
        QVERIFY2(sidebar->maximum() > 0, "the sidebar must scroll at the minimum size");
        // Puts the focus somewhere else on purpose, since a menu that holds it would take the
        // wheel.
        named<QPushButton>(app(), "generateButton")->setFocus();
        const QString before = lines->currentText();

        // The event goes to the menu itself. It has to leave the choice alone and pass the event
        // on to its parents, until the scroll area moves.
        turn_wheel(lines, 1);
        QCOMPARE(lines->currentText(), before);
        QVERIFY(sidebar->value() > 0);

        // Once chosen (focused) the menu takes the wheel, as a desktop menu does.
        lines->setFocus();
        // Focus may arrive only after events are handled. Turning the wheel before that would
        // repeat the unfocused case.
        QTRY_VERIFY(lines->hasFocus());
        turn_wheel(lines, 1);
        QVERIFY(lines->currentText() != before);
    }

    // Qt Test finds the rows by the _data ending of the name and runs the test once for each, with
    // init() and cleanup() around every row.
    void secondary_windows_open_centred_and_tied_to_the_main_window_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("number check") << "number check";
        QTest::newRow("vault") << "vault";
        QTest::newRow("help") << "help";
        QTest::newRow("account") << "account";
        QTest::newRow("draw history") << "draw history";
    }
    void secondary_windows_open_centred_and_tied_to_the_main_window() {
        QFETCH(QString, which);
        h->sign_in_owner();
        h->start();
        show_main_window(1600, 1000);
        // A screen smaller than the 1600 by 1000 window leaves part of it outside. That is why the
        // centre is later taken from the part on the screen and not from the whole frame.
        app().move(40, 30);
        QWidget* window = open_window(which);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The transient parent belongs to the QWindow behind the widget, which exists only once
        // the window has been shown, hence the wait before it.
        QTRY_VERIFY(window->windowHandle()->transientParent() == app().windowHandle());
        // Over the main window's part on the screen, and on the screen even where larger.
        const QRect screen = app().screen()->availableGeometry();
        // Only the top left corner has to be on the screen, which a window larger than the screen
        // can still meet. The centre is compared only when the window fits in both directions.
        QVERIFY(screen.contains(window->frameGeometry().topLeft()));
        if (window->width() <= screen.width() && window->height() <= screen.height()) {
            // manhattanLength() adds both distances: 2 px across and 2 px down make 4 and pass, 3
            // and 2 make 5 and fail. The margin leaves room for rounding.
            const QPoint offset =
                window->frameGeometry().center() - app().frameGeometry().intersected(screen).center();
            QVERIFY2(offset.manhattanLength() <= 4,
                     qPrintable(QString("%1, %2").arg(offset.x()).arg(offset.y())));
        }
        // Still tied once its brief stay on top has ended and the window was re-created.
        QTRY_VERIFY_WITH_TIMEOUT(!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), 2000);
        // Asks for windowHandle() again instead of keeping the earlier one, as a re-created window
        // may have another.
        QTRY_VERIFY(window->windowHandle()->transientParent() == app().windowHandle());
    }

    // Qt Test looks for a data function under this test's own name, so the rows of the placement
    // test are passed on through it.
    void escape_closes_the_window_data() {
        secondary_windows_open_centred_and_tied_to_the_main_window_data();
    }
    void escape_closes_the_window() {
        QFETCH(QString, which);
        h->sign_in_owner();
        h->start();
        show_main_window(1340, 820);
        // A QPointer becomes null when its widget is destroyed. The last check therefore asks for
        // more than a hidden window: Escape has to lead to its deletion.
        QPointer<QWidget> window = open_window(which);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The key goes where typing would go, to the focused widget, so a field that swallows
        // Escape makes the test fail. Without a focused widget the window itself gets the key.
        QWidget* focused = window->focusWidget() ? window->focusWidget() : window.data();
        QTest::keyClick(focused, Qt::Key_Escape);
        QTRY_VERIFY(!window);
    }

    // Every key the help guide lists does what it says, and each sidebar button has a
    // mnemonic of its own.
    void the_keys_listed_in_help_work_and_no_two_buttons_share_a_mnemonic() {
        h->sign_in_owner();
        h->start();
        show_main_window(1340, 820);
        QVERIFY(QTest::qWaitForWindowActive(&app()));
        // The first help section must hold a line of the form "- keys: what" for each entry in the
        // shortcut table, so a shortcut added to the table without help text fails here.
        const QString quick_start = QString::fromStdString(app().build_help_text().at(0).body);
        for (const auto& shortcut : bv::shell::MAIN_WINDOW_SHORTCUTS)
            QVERIFY2(quick_start.contains(QString("- %1: %2").arg(shortcut.keys, shortcut.what)),
                     shortcut.keys);

        QTest::keySequence(&app(), QKeySequence("Ctrl+G"));
        QTRY_VERIFY(!app().run_session().last_results.empty());
        // Read before F5 is pressed, so that the test looks for a rise and does not depend on how
        // many requests came before.
        const int request = app().official_request_id();
        QTest::keySequence(&app(), QKeySequence("F5"));
        QTRY_VERIFY(app().official_request_id() > request);
        QTest::keySequence(&app(), QKeySequence("F1"));
        QTRY_VERIFY(app().help_window() && app().help_window()->isVisible());
        // Help has to be gone and the main window active again before the next key, because
        // shortcuts answer in the active window. Ctrl+Q comes last, as it closes the main window;
        // the harness still holds the app, so its buttons can be read below.
        app().help_window()->close();
        QTRY_VERIFY(!app().help_window());
        app().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app()));
        QTest::keySequence(&app(), QKeySequence("Ctrl+Q"));
        QTRY_VERIFY(!app().isVisible());

        // Kept in lower case, since mnemonics ignore case: "&Save" and "&share" would clash.
        QSet<QChar> letters;
        for (const char* name : {"generateButton", "checkNumbersButton", "saveRunButton", "lineVaultButton",
                                 "accountAccessButton", "exportButton", "updatesButton", "backupButton",
                                 "restoreButton", "drawHistoryButton", "importHistoryButton",
                                 "fillMissingDrawsButton", "refreshButton", "helpButton"}) {
            auto* button = named<QPushButton>(app(), name);
            // The mnemonic is the letter after the ampersand. A button without one gives -1, and
            // mark + 1 would then quietly pick its first letter, so the check on mark has to come
            // first.
            const qsizetype mark = button->text().indexOf('&');
            QVERIFY2(mark >= 0, qPrintable(button->text()));
            const QChar letter = button->text().at(mark + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(button->text()));
            letters.insert(letter);
        }
    }

    // With No as the default, pressing Enter without reading cannot give a new account owner
    // access.
    void the_owner_question_defaults_to_no() {
        h->sign_in_owner();
        h->start();
        click(named<QPushButton>(app(), "accountAccessButton"));
        QVERIFY(app().account_window());
        // Filled before the click, because the prompts are answered while the click is being
        // handled.
        h->dialogs->text_answers = {QString("Casey Lane"), QString("casey@example.com"),
                                    QString("casey-pass")};
        click(named<QPushButton>(*app().account_window(), "addMemberButton"));
        // The list holds other prompts too, so the question is searched for by its kind, and the
        // result is compared with end() before it is used.
        const auto question = std::find_if(h->dialogs->prompts.begin(), h->dialogs->prompts.end(),
                                           [](const auto& p) { return p.kind == "question"; });
        QVERIFY(question != h->dialogs->prompts.end());
        QCOMPARE(question->text, QString("Should this new account also have owner access?"));
        QVERIFY(question->default_no);
    }

    // The first run is scrolled to its end so that the second has something to undo. The range is
    // checked again at the end because a value of 0 proves nothing when there is nothing to
    // scroll.
    void a_new_run_starts_at_its_top() {
        h->sign_in_owner();
        h->start();
        show_main_window(1180, 720);
        choose_option(named<QComboBox>(app(), "linesMenu"), "10");
        click(named<QPushButton>(app(), "generateButton"));
        auto* results = named<QScrollArea>(app(), "resultsScroll")->verticalScrollBar();
        QTRY_VERIFY(results->maximum() > 0);
        results->setValue(results->maximum());
        click(named<QPushButton>(app(), "generateButton"));
        QTRY_COMPARE(results->value(), 0);
        QVERIFY(results->maximum() > 0);
    }

    // Crisp at a device pixel ratio of 2: every image the windows show is drawn from at
    // least twice its display size, rendered from a vector source in assets/src.
    void every_image_shown_has_a_sharp_source() {
        h->sign_in_owner();
        h->start();
        show_main_window(1180, 720);
        // All five secondary windows are opened before the list is read, so that the images they
        // show are in it as well.
        app().open_number_check();
        app().open_vault();
        app().open_help();
        app().open_account_access();
        app().open_draw_history();
        const auto served = app().ui_images.served();
        // Keeps the loop from passing on a list that is empty or nearly so.
        QVERIFY(served.size() >= 8);
        for (const auto& [file, size] : served) {
            const QImage image = bv::shell::load_asset_rgba(file);
            // Both directions count: an image shown at 24 by 24 needs a source of at least 48 by
            // 48.
            QVERIFY2(image.width() >= 2 * size.width() && image.height() >= 2 * size.height(),
                     qPrintable(QString("%1 is %2 px wide, shown at %3")
                                    .arg(QString::fromStdString(file))
                                    .arg(image.width())
                                    .arg(size.width())));
            // The application icon is the brand mark at another size.
            const std::string stem =
                file == "Icon.png" ? "logo" : std::filesystem::path(file).stem().string();
            QVERIFY2(std::filesystem::is_regular_file(bv::bundled_path({"assets", "src", stem + ".svg"})),
                     file.c_str());
        }
        // The window manager's title bar and task switcher want 32 and 64 device pixels.
        const auto sizes = app().windowIcon().availableSizes();
        for (const QSize wanted : {QSize(16, 16), QSize(32, 32), QSize(64, 64), QSize(128, 128)})
            QVERIFY(sizes.contains(wanted));
    }

    void texts_from_outside_are_never_read_as_markup() {
        // The account must exist before the new app is made below, so that its name is there to be
        // shown. The same text also comes in through the fetched record and its offer label.
        bv::bootstrap_owner_account(HOSTILE.toStdString(), "owner@example.com", "owner-password",
                                    h->access_file());
        h->app = make_test_app(h->dialogs, [](const std::string& game) {
            auto record = bv::test::sample_official_record(game, HOSTILE.toStdString());
            record.offer_label = HOSTILE.toStdString();
            return record;
        });
        show_main_window(1340, 820);
        click(named<QPushButton>(app(), "accountAccessButton"));
        QVERIFY(app().account_window());

        // Collects the labels anew on each call, since the wait below repeats it until the fetched
        // texts have arrived.
        const auto hostile_labels = [this] {
            QList<QLabel*> out;
            for (QWidget* root :
                 {static_cast<QWidget*>(&app()), static_cast<QWidget*>(app().account_window())}) {
                for (auto* label : root->findChildren<QLabel*>()) {
                    if (label->text().contains("<a href"))
                        out << label;
                }
            }
            return out;
        };
        // The account name (sidebar and account window), the snapshot's headline and offer.
        QTRY_VERIFY2(hostile_labels().size() >= 4, qPrintable(QString::number(hostile_labels().size())));
        for (auto* label : hostile_labels()) {
            // Plain text has to be set explicitly: by default a QLabel guesses the format, and a
            // text with such a tag would be taken as rich text and shown as a link.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(!label->openExternalLinks());
            // The tags are drawn as text: the label is as wide as the whole text in its font.
            if (!label->wordWrap() && label->isVisible())
                QVERIFY(label->sizeHint().width() >= QFontMetrics(label->font()).horizontalAdvance(HOSTILE));
        }
    }
};

BV_SHELL_TEST_MAIN(DesktopConventionsTest)
#include "desktop_conventions_test.moc"
