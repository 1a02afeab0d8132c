// The real message boxes and file dialogs of the window, and the theme: its legibility, its
// style-sheet templates and the rule that colours are named only there.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "shell/support/dialog_provider.h"
#include "shell/support/theme.h"
#include "shell_test_support.h"

using namespace bv::shell;

namespace {

const QString HOSTILE = R"(9.9<a href="file:///etc/passwd">click</a> <b>bold</b>)";

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return (0.2126 * channel(colour.redF())) + (0.7152 * channel(colour.greenF())) +
           (0.0722 * channel(colour.blueF()));
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Runs `inspect` on the modal dialog once it is up, then closes it with `closing_key`.
template <typename Dialog>
void when_shown(std::function<void(Dialog*)> inspect, Qt::Key closing_key = Qt::Key_Escape) {
    QTimer::singleShot(0, [inspect = std::move(inspect), closing_key] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        inspect(dialog);
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, closing_key);
    });
}

// A colour written out (#rgb, #rrggbb, #aarrggbb, rgb() or rgba()), not an object name such
// as "#startupSplash" nor a character reference such as "&#160;".
const QRegularExpression COLOUR_LITERAL(
    "(?<!&)#(?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{3})(?![0-9A-Za-z_])|\\brgba?\\(\\s*\\d");

// "file:line" of every colour written out in the shell's sources outside the theme.
QStringList colour_literals_outside_theme(const std::filesystem::path& shell) {
    QStringList found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shell)) {
        if (!entry.is_regular_file() || entry.path().stem() == "theme")
            continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (COLOUR_LITERAL.match(QString::fromStdString(line)).hasMatch())
                found << QString("%1:%2").arg(QString::fromStdString(entry.path().string())).arg(number);
        }
    }
    return found;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::filesystem::path SHELL_SOURCES = std::filesystem::path(BV_SOURCE_DIR) / "src" / "shell";

}  // namespace

class DialogsAndThemeTest : public QObject {
    Q_OBJECT

    QtDialogProvider dialogs;
    std::unique_ptr<QWidget> owner;

private slots:
    void init() {
        owner = std::make_unique<QWidget>();
        owner->setGeometry(100, 80, 1340, 820);
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
    }
    void cleanup() { owner.reset(); }

    void boxes_show_outside_texts_as_plain_text_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("info") << "info";
        QTest::newRow("error") << "error";
        QTest::newRow("question") << "question";
    }
    void boxes_show_outside_texts_as_plain_text() {
        QFETCH(QString, kind);
        bool inspected = false;
        when_shown<QMessageBox>([&](QMessageBox* box) {
            inspected = true;
            QCOMPARE(box->textFormat(), Qt::PlainText);
            auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            QVERIFY(label);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->text(), HOSTILE);
            QVERIFY(label->sizeHint().width() >= QFontMetrics(label->font()).horizontalAdvance(HOSTILE));
        });
        if (kind == "info")
            dialogs.show_info(owner.get(), "Update", HOSTILE);
        else if (kind == "error")
            dialogs.show_error(owner.get(), "Update", HOSTILE);
        else
            dialogs.ask_yes_no(owner.get(), "Restore", HOSTILE);
        QVERIFY(inspected);
    }

    void prompts_show_outside_texts_as_plain_text() {
        bool inspected = false;
        when_shown<QInputDialog>([&](QInputDialog* dialog) {
            inspected = true;
            QCOMPARE(dialog->textValue(), QString("Main Line"));
            for (auto* label : dialog->findChildren<QLabel*>())
                QCOMPARE(label->textFormat(), Qt::PlainText);
        });
        QCOMPARE(dialogs.ask_text(owner.get(), "Save", HOSTILE, "Main Line"), std::nullopt);
        QVERIFY(inspected);
    }

    void return_answers_each_question_with_its_default_data() {
        QTest::addColumn<bool>("default_no");
        QTest::addColumn<bool>("answer");
        QTest::newRow("plain question") << false << true;
        QTest::newRow("owner access") << true << false;
    }
    void return_answers_each_question_with_its_default() {
        QFETCH(bool, default_no);
        QFETCH(bool, answer);
        when_shown<QMessageBox>(
            [&](QMessageBox* box) {
                QCOMPARE(box->defaultButton(), box->button(default_no ? QMessageBox::No : QMessageBox::Yes));
            },
            Qt::Key_Return);
        const QString text = "Should this new account also have owner access?";
        QCOMPARE(default_no ? dialogs.ask_yes_no_default_no(owner.get(), "Accounts", text)
                            : dialogs.ask_yes_no(owner.get(), "Accounts", text),
                 answer);
    }

    void file_dialogs_open_large_and_centred_over_their_window() {
        bool inspected = false;
        when_shown<QFileDialog>([&](QFileDialog* dialog) {
            inspected = true;
            QCOMPARE(dialog->size(), QSize(FILE_DIALOG_WIDTH, FILE_DIALOG_HEIGHT));
            const QPoint offset = dialog->geometry().center() - owner->geometry().center();
            QVERIFY2(offset.manhattanLength() <= 4,
                     qPrintable(QString("%1, %2").arg(offset.x()).arg(offset.y())));
            // The name column takes the room; size, type and date stay whole beside it.
            auto* tree = dialog->findChild<QTreeView*>("treeView");
            QVERIFY(tree && tree->isVisible());
            const QHeaderView* header = tree->header();
            QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
            for (int column = 1; column < header->count(); ++column)
                QCOMPARE(header->sectionResizeMode(column), QHeaderView::ResizeToContents);
        });
        FileDialogRequest request{
            "Export Run CSV", QDir::tempPath(), "run.csv", "csv", {"CSV Files (*.csv)"}};
        QCOMPARE(dialogs.ask_save_file(owner.get(), request), std::nullopt);
        QVERIFY(inspected);
    }

    // The offscreen platform has no browser to hand an address to: the real refusal.
    void an_address_no_browser_takes_comes_back_as_the_reason() {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not support .*openUrl"));
        const QString reason = dialogs.open_url("https://example.invalid/results?<b>draw</b>");
        QCOMPARE(reason, QString("No web browser accepted https://example.invalid/results?<b>draw</b>"));
        QCOMPARE(dialogs.open_url("http://exa mple.invalid:x/"),
                 QString("Invalid address: http://exa mple.invalid:x/"));
    }

    void theme_pairs_are_legible_data() {
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("minimum");
        const QPalette palette = QApplication::palette();
        const auto text_on = [](const char* name, const QColor& text, const QColor& face) {
            QTest::newRow(name) << text << face << 4.5;
        };
        const auto outline_on = [](const char* name, const QColor& edge, const QColor& face) {
            QTest::newRow(name) << edge << face << 3.0;
        };
        text_on("window text", palette.color(QPalette::WindowText), palette.color(QPalette::Window));
        text_on("entry text", palette.color(QPalette::Text), palette.color(QPalette::Base));
        text_on("placeholder", palette.color(QPalette::PlaceholderText), palette.color(QPalette::Base));
        text_on("button text", palette.color(QPalette::ButtonText), palette.color(QPalette::Button));
        text_on("selection", palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight));
        text_on("primary on panel", QColor(TEXT_PRIMARY), QColor(PANEL_BACKGROUND));
        text_on("primary on card", QColor(TEXT_PRIMARY), QColor(CARD_BACKGROUND));
        text_on("muted on app", QColor(TEXT_MUTED), QColor(APP_BACKGROUND));
        text_on("muted on header", QColor(TEXT_MUTED), QColor(HEADER_PANEL_BACKGROUND));
        text_on("gold on panel", QColor(ACCENT_GOLD), QColor(PANEL_BACKGROUND));
        text_on("on gold tab and button", QColor(TEXT_ON_ACCENT), QColor(ACCENT_GOLD));
        text_on("on gold hover", QColor(TEXT_ON_ACCENT), QColor(ACCENT_GOLD_HOVER));
        text_on("on cyan button", QColor(TEXT_ON_ACCENT), QColor(ACCENT_CYAN));
        text_on("on cyan hover", QColor(TEXT_ON_ACCENT), QColor(ACCENT_CYAN_HOVER));
        text_on("on green", QColor(TEXT_ON_ACCENT), QColor(ACCENT_GREEN));
        outline_on("unticked box on panel", QColor(CONTROL_OUTLINE), QColor(PANEL_BACKGROUND));
        outline_on("entry edge on app", QColor(CONTROL_OUTLINE), QColor(APP_BACKGROUND));
        outline_on("entry edge on its face", QColor(CONTROL_OUTLINE), palette.color(QPalette::Base));
        outline_on("focus ring on panel", QColor(FOCUS_RING), QColor(PANEL_BACKGROUND));
        outline_on("focus ring on card", QColor(FOCUS_RING), QColor(CARD_BACKGROUND));
        outline_on("focus ring on entry", QColor(FOCUS_RING), palette.color(QPalette::Base));
        outline_on("ticked box on panel", QColor(FOCUS_RING), QColor(PANEL_BACKGROUND));
    }
    void theme_pairs_are_legible() {
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);
        QFETCH(double, minimum);
        const double ratio = contrast(foreground, background);
        QVERIFY2(
            ratio >= minimum,
            qPrintable(
                QString("%1 on %2: %3:1").arg(foreground.name(), background.name()).arg(ratio, 0, 'f', 2)));
    }

    void colour_literals_are_told_from_other_hashes_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("colour");
        QTest::newRow("six digits in a sheet") << "QLabel { color: #9da8b8; }" << true;
        QTest::newRow("three digits") << "QColor(\"#fff\")" << true;
        QTest::newRow("eight digits with alpha") << "background: #80121418;" << true;
        QTest::newRow("rgba function") << "border: 1px solid rgba(0, 0, 0, 40);" << true;
        QTest::newRow("object name selector")
            << "#startupSplash { background: @SPLASH_BACKGROUND; }" << false;
        QTest::newRow("object name of hex letters") << "#facade1 { border: none; }" << false;
        QTest::newRow("placeholder selector") << "QTabWidget#%1::pane { top: -1px; }" << false;
        QTest::newRow("character reference") << "text.replace(\"&#160;\", \" \")" << false;
        QTest::newRow("a colour's rgb value") << "image.setPixel(c, r, colour.rgb());" << false;
        QTest::newRow("function named rgba") << "QImage load_asset_rgba(const std::string&);" << false;
    }
    void colour_literals_are_told_from_other_hashes() {
        QFETCH(QString, line);
        QFETCH(bool, colour);
        QCOMPARE(COLOUR_LITERAL.match(line).hasMatch(), colour);
    }

    // A colour is changed in one place, and a template names its role, not its value.
    void only_the_theme_writes_out_colours() {
        QVERIFY(std::filesystem::is_directory(SHELL_SOURCES));
        const QStringList found = colour_literals_outside_theme(SHELL_SOURCES);
        QVERIFY2(found.isEmpty(), qPrintable("colours outside the theme: " + found.join(", ")));
    }

    void every_theme_colour_is_named_in_templates() {
        const std::string header = read_text(SHELL_SOURCES / "support" / "theme.h");
        const QRegularExpression constant("inline constexpr const char\\* ([A-Z0-9_]+) = \"(#[0-9a-f]{6})\"");
        int colours = 0;
        for (const auto& match : constant.globalMatch(QString::fromStdString(header))) {
            ++colours;
            QCOMPARE(themed(("@" + match.captured(1)).toStdString()), match.captured(2));
        }
        QVERIFY2(colours > 40, qPrintable(QString("only %1 colours read from theme.h").arg(colours)));
    }

    void themed_fills_names_and_keeps_the_rest() {
        QCOMPARE(themed("QLabel#x { color: @TEXT_MUTED; border: 1px solid @CARD_BORDER; }"),
                 QString("QLabel#x { color: %1; border: 1px solid %2; }").arg(TEXT_MUTED, CARD_BORDER));
        QCOMPARE(themed("QLabel { font: %1; } @APP_BACKGROUND"),
                 QString("QLabel { font: %1; } ") + APP_BACKGROUND);
        QCOMPARE(themed(""), QString());
        QTest::ignoreMessage(QtWarningMsg, "No theme colour is named \"TEXT_MUTE\"");
        QCOMPARE(themed("color: @TEXT_MUTE;"), QString("color: @TEXT_MUTE;"));
    }
};

BV_SHELL_TEST_MAIN(DialogsAndThemeTest)
#include "dialogs_and_theme_test.moc"
