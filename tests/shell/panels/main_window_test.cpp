// The main window driven through its widgets: construction, run controls, runs and
// their cards, the snapshot panel, links and the CSV export.
#include <filesystem>
#include <fstream>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include "common/json_document.h"
#include "engine/odds.h"
#include "maintenance/csv_export.h"
#include "shell/app/app.h"
#include "shell/app/maintenance_controller.h"
#include "shell/panels/chart_tabs.h"
#include "shell/support/theme.h"
#include "shell/support/ui_images.h"
#include "shell/widgets/chip_row.h"
#include "shell/widgets/result_card.h"
#include "shell_test_support.h"
#include "vault/vault_manager.h"

using bv::shell::App;
using bv::test::choose_option;
using bv::test::named;

namespace {

// The section headings and card titles of the results area, in display order.
QStringList results_outline(App& app) {
    // The lookup takes direct children only, so labels inside a card are never mistaken for
    // entries. findChildren returns them in the parent's child order, which is taken as the
    // display order, and widgets with other object names are left out. The default run gives "#
    // Predictions", two game titles, "# System Games", two system titles, "# AI Draw DNA" and
    // three "> " entries.
    QStringList outline;
    for (auto* child :
         named<QWidget>(app, "resultsFrame")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString name = child->objectName();
        if (name == "sectionHeading") {
            outline << "# " + child->property("title").toString();
        } else if (name == "resultCard" || name == "bestResultCard") {
            // A result card keeps its title in a nested label, while headings and insight cards
            // carry theirs as a "title" property. The "# " and "> " prefixes let callers tell the
            // kinds apart in one flat list.
            outline << child->findChild<QLabel*>("cardTitle")->text();
        } else if (name == "insightCard") {
            outline << "> " + child->property("title").toString();
        } else if (name == "emptyStateCard") {
            outline << "(empty state)";
        }
    }
    return outline;
}

// Collects cards under both object names, because a best line's card is named differently from the
// others. Index i in this list is meant to match index i in last_results, which the callers rely
// on. Hidden cards are included too, so a caller that cares has to check for them.
QList<QWidget*> result_cards(App& app) {
    QList<QWidget*> cards;
    for (auto* child :
         named<QWidget>(app, "resultsFrame")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->objectName() == "resultCard" || child->objectName() == "bestResultCard")
            cards << child;
    }
    return cards;
}

// The entries of the run log, which each run appends on a worker; none while it is absent.
std::size_t run_log_entries(const std::filesystem::path& root) {
    // A document that cannot be read or is not an array counts as zero entries, so callers can
    // poll this with QTRY_COMPARE from before the first entry exists.
    const auto log = bv::read_json_document(root / "auto_history.json");
    return log && log->is_array() ? log->size() : 0;
}

// Searches the whole subtree, so one call on a card returns the main numbers and the bonus numbers
// together, and one call on a hero group returns just that group's numbers.
QStringList chip_texts(QWidget* parent) {
    QStringList list;
    for (auto* row : parent->findChildren<bv::shell::ChipRow*>()) {
        for (int number : row->numbers())
            list << QString::number(number);
    }
    return list;
}

// Every result card shows its line of the run as a new card would: title, face, score,
// numbers, bonus row and note, with nothing left of the line it showed before.
void expect_cards_show_the_run(App& app) {
    // The checks in here return only from this helper when they fail, so a caller has to ask
    // QTest::currentTestFailed() before it goes on.
    const auto cards = result_cards(app);
    const auto& results = app.run_session().last_results;
    // The counts must agree before the loop, which indexes the cards by the position of the
    // result.
    QCOMPARE(static_cast<std::size_t>(cards.size()), results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        QWidget* card = cards[static_cast<int>(i)];
        const auto& result = results[i];
        // isHidden() reports a card that was itself hidden, even while the window has not been
        // shown. isVisible() would be false for every card in that state and could not tell a
        // leftover from a card in use.
        QVERIFY(!card->isHidden());
        QCOMPARE(named<QLabel>(*card, "cardTitle")->text(), QString::fromStdString(result.title));
        // The object name has to follow the title: a card that showed a best line before must go
        // back to "resultCard" when its new line is not one.
        QCOMPARE(
            card->objectName(),
            QString(bv::shell::ResultCard::is_best_title(result.title) ? "bestResultCard" : "resultCard"));
        auto* badge = named<QLabel>(*card, "scoreBadge");
        QCOMPARE(badge->text(), QString("Score %1%").arg(*result.score));
        // A widget that was never shown may not be polished yet, and a style sheet colour reaches
        // the palette only by polishing. Without this call the next comparison could read the
        // default text colour.
        badge->ensurePolished();
        QCOMPARE(badge->palette().color(QPalette::WindowText),
                 QColor(bv::shell::ResultCard::score_color(*result.score)));
        // The expected chips are the main numbers followed by the bonus numbers, in one list, as
        // chip_texts() returns them. A chip left from an earlier, longer line would make the lists
        // differ.
        QStringList expected;
        for (int number : result.numbers)
            expected << QString::number(number);
        for (int number : result.bonus_numbers)
            expected << QString::number(number);
        QCOMPARE(chip_texts(card), expected);
        auto* bonus = card->findChild<QLabel*>("bonusLabel");
        // Compares presence in both directions: a line with bonus numbers needs the label, and a
        // line without them must not have one, not even one from an earlier run.
        QCOMPARE(bonus != nullptr, !result.bonus_numbers.empty());
        if (bonus)
            QCOMPARE(bonus->text(), QString::fromStdString(result.bonus_label) + ":");
        // The note belongs to system games alone, so a card that changes from a system game to a
        // plain line has to lose it.
        QCOMPARE(card->findChild<QLabel*>("cardNote") != nullptr, result.type == "System Game");
    }
}

}  // namespace

// Qt Test runs init() and cleanup() around every test function, and around every row of a
// data-driven one, so each starts with its own workspace, dialogs, fetch and window. Most tests
// work through three steps: set the menus with choose_option(), click a button, then compare the
// widgets with run_session() or with files in the workspace. Work done on a worker is awaited with
// the QTRY macros before its result is read.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void construction_shows_the_initial_texts();
    // A slot named like a test with "_data" added is not a test itself: Qt Test calls it to fill
    // the table, then runs the test of that name once per row.
    void cost_line_prices_lines_and_system_games_data();
    void cost_line_prices_lines_and_system_games();
    void system_menus_keep_each_other_consistent();
    void switching_games_keeps_or_resets_the_system_size();
    void values_set_from_code_fire_no_change_action();
    void default_run_shows_sections_cards_and_insights();
    void run_cards_mark_best_lines_and_colour_scores();
    void powerball_lines_and_systems_carry_one_powerball();
    void a_run_after_a_different_one_shows_only_its_own_cards();
    void each_run_appends_one_run_log_entry();
    void a_failed_run_log_write_keeps_the_run_and_its_insights();
    void validation_messages_leave_the_empty_state_data();
    void validation_messages_leave_the_empty_state();
    void empty_state_fits_the_results_column_at_the_minimum_size();
    void messages_and_every_action_are_in_sight_at_the_minimum_size();
    void the_side_panel_puts_its_cards_beside_the_official_card_only_beside_wide_results();
    void results_after_a_game_switch_are_marked_and_saved_under_their_game();
    void hero_numbers_split_main_and_bonus_data();
    void hero_numbers_split_main_and_bonus();
    void snapshot_panel_follows_the_state_fields();
    void link_buttons_open_the_official_pages();
    void export_writes_what_the_core_writer_writes();
    void export_without_results_or_cancelled_writes_nothing();
    void window_icon_falls_back_to_icon_png();
    void image_cache_keeps_sizes_apart_and_misses_nothing();

private:
    // Holds the folder the tests read and write through root(), including the run log and the
    // assets. It has to outlive the window and its workers, so cleanup() releases it last.
    std::unique_ptr<bv::test::ShellWorkspace> workspace_;
    // Shared with the window, so a test can set the next answer, such as save_answer or
    // text_answer, before a click and read the recorded requests and messages after it.
    std::shared_ptr<bv::test::FakeDialogs> dialogs_;
    bv::test::InstantFetch fetch_;
    // A pointer rather than a value, so that cleanup() can destroy the window while the workspace
    // still exists and then check the workers.
    std::unique_ptr<App> app_;
};

void MainWindowTest::init() {
    // Makes any Qt warning fail the running test. Qt Test drops the setting after each test
    // function, which is why it is set again here.
    QTest::failOnWarning(QRegularExpression(".*"));
    workspace_ = std::make_unique<bv::test::ShellWorkspace>();
    dialogs_ = std::make_shared<bv::test::FakeDialogs>();
    fetch_ = bv::test::InstantFetch{};
    // The window comes last because it takes the dialogs and the fetch function that were just
    // replaced, and the workspace must be there before it is built.
    app_ = bv::test::make_test_app(dialogs_, fetch_.function());
}

void MainWindowTest::cleanup() {
    // The order matters: the window goes first, then the workers must have ended, and only then
    // may their folder go. A worker still running after the folder was released could read or
    // write files that belong to no test.
    app_.reset();
    QVERIFY(bv::test::workers_have_ended());
    workspace_.reset();
}

void MainWindowTest::construction_shows_the_initial_texts() {
    App& app = *app_;
    QCOMPARE(app.windowTitle(), QString("Ballvane AI Pro"));
    QCOMPARE(app.size(), QSize(1340, 820));
    QCOMPARE(app.minimumSize(), QSize(1180, 720));
    // All the texts in this test are those of a window that was built but not shown, so nothing
    // here may depend on a show event.
    QVERIFY(!app.isVisible());
    QCOMPARE(named<QComboBox>(app, "gameMenu")->currentText(), QString("Saturday Lotto"));
    QCOMPARE(named<QComboBox>(app, "linesMenu")->currentText(), QString("2"));
    QCOMPARE(named<QComboBox>(app, "systemsMenu")->currentText(), QString("8"));
    QCOMPARE(named<QComboBox>(app, "systemGameCountMenu")->currentText(), QString("2"));
    // The line menu has no entry "1"; findText() returns -1 for a text it does not hold.
    QCOMPARE(named<QComboBox>(app, "linesMenu")->findText("1"), -1);
    QVERIFY(!named<QCheckBox>(app, "systemOnlyCheckBox")->isChecked());
    // Two lines plus two system 8 games. Six numbers out of eight make 28 lines, so the run covers
    // 2 + 2 * 28 = 58 lines, and 58 at $1.20 is $69.60.
    QCOMPARE(named<QLabel>(app, "costLabel")->text(), QString("Generated Estimate: $69.60"));
    QCOMPARE(named<QLabel>(app, "statusLabel")->text(), QString());
    QCOMPARE(named<QLabel>(app, "updateLabel")->text(), QString("Updates not checked yet."));
    QVERIFY(named<QLabel>(app, "releaseLabel")->text().startsWith("Release v"));
    // The texts announce a refresh from the start, although building the window fetches nothing,
    // as the last check of this test shows.
    QCOMPARE(app.live_data().current_official_snapshot, std::string("Refreshing official The Lott data..."));
    QCOMPARE(named<QLabel>(app, "snapshotMetaLabel")->text(),
             QString("Pulling the latest official public pages..."));
    QCOMPARE(named<QLabel>(app, "heroLiveBadge")->text(), QString("REFRESHING LIVE DATA"));
    QCOMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(),
             QString("Saturday Lotto official headline loading..."));
    QCOMPARE(named<QLabel>(app, "brandTitleLabel")->text(), QString("Ready for Saturday Lotto"));
    QVERIFY(
        named<QLabel>(app, "vaultSummaryLabel")->text().startsWith("Saved lines: 0\nAuto checks logged: 0"));
    QCOMPARE(
        named<QLabel>(app, "analyticsSummaryLabel")->text(),
        QString("Generate a run to populate the heatmap, hot/cold view, frequency charts, overdue view, and "
                "trend tabs."));
    // With no run yet, the results area holds the empty state card and none of the headings or
    // cards a run adds.
    QCOMPARE(results_outline(app), QStringList{"(empty state)"});
    QStringList tabs;
    for (int i = 0; i < named<bv::shell::ChartTabs>(app, "chartTabs")->count(); ++i)
        tabs << named<bv::shell::ChartTabs>(app, "chartTabs")->tabText(i);
    QCOMPARE(tabs, (QStringList{"Overview", "Frequency", "Hot/Cold", "Heatmap", "Overdue", "Trend"}));
    QCOMPARE(named<bv::shell::ChartTabs>(app, "chartTabs")->currentIndex(), 0);
    QVERIFY(app.run_session().last_results.empty());
    // Construction alone must not call the fetch function, so a test that only builds the window
    // sees no live data arrive behind its back.
    QVERIFY(fetch_.seen().empty());
}

void MainWindowTest::cost_line_prices_lines_and_system_games_data() {
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("systems_only");
    QTest::addColumn<QString>("expected");
    // 2 lines and 2 * 28 system lines are 58 lines, at $1.20 each $69.60.
    QTest::newRow("saturday defaults") << "Saturday Lotto"
                                       << "2"
                                       << "8"
                                       << "2" << false << "$69.60";
    // A Powerball line takes seven main numbers, so system 8 covers 8 lines instead of Saturday
    // Lotto's 28: 2 + 2 * 8 = 18 lines, at $1.20 each $21.60.
    QTest::newRow("powerball system 8 covers 8 lines") << "Powerball"
                                                       << "2"
                                                       << "8"
                                                       << "2" << false << "$21.60";
    // The two lines in the menu must not be priced when only systems are wanted. A system 7 in a
    // game of seven numbers covers a single line, so two of them cost $2.40.
    QTest::newRow("oz lotto systems only") << "Oz Lotto"
                                           << "2"
                                           << "7"
                                           << "2" << true << "$2.40";
    // Size and count are both 0, so only the lines count: 3 * $1.20 = $3.60.
    QTest::newRow("three lines without systems") << "Oz Lotto"
                                                 << "3"
                                                 << "0"
                                                 << "0" << false << "$3.60";
    // Six out of eighteen make 18,564 lines. Two such games and 2 lines are 37,130 lines, or
    // $44,556.00, which is large enough to need the thousands separator.
    QTest::newRow("thousands are grouped") << "Saturday Lotto"
                                           << "2"
                                           << "18"
                                           << "2" << false << "$44,556.00";
}

void MainWindowTest::cost_line_prices_lines_and_system_games() {
    QFETCH(QString, game);
    QFETCH(QString, lines);
    QFETCH(QString, size);
    QFETCH(QString, count);
    QFETCH(bool, systems_only);
    QFETCH(QString, expected);
    App& app = *app_;
    // The game comes first because changing it can reset the system size. The size comes before
    // the count because picking a size can change the count, so the count chosen last is the one
    // that stays.
    choose_option(named<QComboBox>(app, "gameMenu"), game);
    choose_option(named<QComboBox>(app, "linesMenu"), lines);
    choose_option(named<QComboBox>(app, "systemsMenu"), size);
    choose_option(named<QComboBox>(app, "systemGameCountMenu"), count);
    // The box starts unchecked in a new window, so one click turns it on.
    if (systems_only)
        QTest::mouseClick(named<QCheckBox>(app, "systemOnlyCheckBox"), Qt::LeftButton);
    QCOMPARE(named<QLabel>(app, "costLabel")->text(), "Generated Estimate: " + expected);
}

// The size and the number of system games are either both 0 or both above 0. Choosing 0 as the
// size clears the count, and choosing a value in one menu while the other is at 0 gives the other
// its default: 2 games, or size 8.
void MainWindowTest::system_menus_keep_each_other_consistent() {
    App& app = *app_;
    choose_option(named<QComboBox>(app, "systemsMenu"), "0");
    QCOMPARE(named<QComboBox>(app, "systemGameCountMenu")->currentText(), QString("0"));
    choose_option(named<QComboBox>(app, "systemsMenu"), "10");
    QCOMPARE(named<QComboBox>(app, "systemGameCountMenu")->currentText(), QString("2"));
    choose_option(named<QComboBox>(app, "systemsMenu"), "0");
    choose_option(named<QComboBox>(app, "systemGameCountMenu"), "4");
    QCOMPARE(named<QComboBox>(app, "systemsMenu")->currentText(), QString("8"));
    // 2 lines and 4 * 28 = 112 system lines make 114 lines, at $1.20 each $136.80.
    QCOMPARE(named<QLabel>(app, "costLabel")->text(), QString("Generated Estimate: $136.80"));
}

// The size list belongs to the game. A chosen size stays when the new game offers it too, and
// otherwise falls back to 8, or to 0 when no system games are wanted.
void MainWindowTest::switching_games_keeps_or_resets_the_system_size() {
    App& app = *app_;
    choose_option(named<QComboBox>(app, "gameMenu"), "Powerball");
    // Reads the entry at index 1, the smallest real size: Powerball starts at 8 and Oz Lotto at 7.
    QCOMPARE(named<QComboBox>(app, "systemsMenu")->itemText(1), QString("8"));
    choose_option(named<QComboBox>(app, "gameMenu"), "Oz Lotto");
    // Size 8 is in the lists of both games, so the switch keeps it even though the list itself was
    // reloaded.
    QCOMPARE(named<QComboBox>(app, "systemsMenu")->currentText(), QString("8"));
    QCOMPARE(named<QComboBox>(app, "systemsMenu")->itemText(1), QString("7"));
    choose_option(named<QComboBox>(app, "systemsMenu"), "7");
    choose_option(named<QComboBox>(app, "gameMenu"), "Saturday Lotto");
    // Saturday Lotto has no system 7, so the size returns to the default 8 while system games are
    // still selected.
    QCOMPARE(named<QComboBox>(app, "systemsMenu")->currentText(), QString("8"));
    choose_option(named<QComboBox>(app, "gameMenu"), "Oz Lotto");
    choose_option(named<QComboBox>(app, "systemsMenu"), "7");
    // With the count at 0 the same switch must not bring back size 8, since that would pair a size
    // with no games.
    choose_option(named<QComboBox>(app, "systemGameCountMenu"), "0");
    choose_option(named<QComboBox>(app, "gameMenu"), "Saturday Lotto");
    QCOMPARE(named<QComboBox>(app, "systemsMenu")->currentText(), QString("0"));
}

void MainWindowTest::values_set_from_code_fire_no_change_action() {
    App& app = *app_;
    // QComboBox emits activated for a choice made by the user and not for a value set from code.
    // The spies are attached before the first choice so that they catch every emission.
    QSignalSpy size_changes(named<QComboBox>(app, "systemsMenu"), &QComboBox::activated);
    QSignalSpy count_changes(named<QComboBox>(app, "systemGameCountMenu"), &QComboBox::activated);
    choose_option(named<QComboBox>(app, "systemsMenu"),
                  "0");                                            // sets the system games to "0" from code
    choose_option(named<QComboBox>(app, "gameMenu"), "Oz Lotto");  // reloads the sizes from code
    // The one emission is the choice of "0" itself. Reloading the size list for Oz Lotto adds
    // none, and the count menu reports none even though its value changed to "0".
    QCOMPARE(size_changes.count(), 1);
    QCOMPARE(count_changes.count(), 0);
    QCOMPARE(named<QComboBox>(app, "systemGameCountMenu")->currentText(), QString("0"));
}

void MainWindowTest::default_run_shows_sections_cards_and_insights() {
    App& app = *app_;
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    const QStringList outline = results_outline(app);
    // Three headings, four result cards and three insight cards make ten entries.
    QCOMPARE(outline.size(), 10);
    QCOMPARE(outline[0], QString("# Predictions"));
    // Only the start is compared, because a title can carry a " BEST" ending that depends on the
    // scores of the run.
    QVERIFY(outline[1].startsWith("Game 1"));
    QVERIFY(outline[2].startsWith("Game 2"));
    QCOMPARE(outline.mid(3, 3), (QStringList{"# System Games", "System 8 Game 1", "System 8 Game 2"}));
    QCOMPARE(outline[6], QString("# AI Draw DNA"));
    QCOMPARE(outline[7], QString("> Run Signature"));
    // The text before " Spotlight" is left open, so only the ending of this title is fixed.
    QVERIFY(outline[8].endsWith(" Spotlight"));
    QCOMPARE(outline[9], QString("> Coverage & Diversity"));

    QCOMPARE(app.run_session().last_results.size(), std::size_t{4});
    // Results are stored in the order shown, lines first, so index 2 is the first system game,
    // with the eight numbers of its system size.
    QCOMPARE(app.run_session().last_results[2].type, std::string("System Game"));
    QCOMPARE(app.run_session().last_results[2].numbers.size(), std::size_t{8});
    QVERIFY(app.run_session().last_run_dna.has_value());
    QCOMPARE(app.run_session().last_run_dna_cards.size(), std::size_t{3});
    // The insight cards show the bodies of the run's Draw DNA cards, line feeds kept.
    const auto bodies = named<QWidget>(app, "resultsFrame")->findChildren<QLabel*>("insightBody");
    QCOMPARE(bodies.size(), 3);
    // The insight cards appear in the order of last_run_dna_cards, where second is the body of a
    // card. The bodies are compared whole, so a changed line break would fail as well.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(
            bodies[i]->text(),
            QString::fromStdString(app.run_session().last_run_dna_cards[static_cast<std::size_t>(i)].second));
    }
    QVERIFY(bodies[0]->text().startsWith("Run signature: "));

    // Waits until the worker has written the entry; after that the log can be read and
    // dereferenced.
    QTRY_COMPARE(run_log_entries(workspace_->root()), std::size_t{1});
    const auto log = bv::read_json_document(workspace_->root() / "auto_history.json");
    QCOMPARE((*log)[0]["game"].get<std::string>(), std::string("Saturday Lotto"));
    // The logged lines include the system games: two lines and two systems make four.
    QCOMPARE((*log)[0]["lines"].size(), std::size_t{4});
    QVERIFY(app.run_session().current_analytics_snapshot.find("Game: Saturday Lotto") == 0);
    // Counts the main numbers of the whole run: 2 lines of 6 and 2 system games of 8 give 12 + 16
    // = 28.
    QVERIFY(named<QLabel>(app, "analyticsSummaryLabel")->text().contains("Current generated numbers: 28"));
}

void MainWindowTest::run_cards_mark_best_lines_and_colour_scores() {
    App& app = *app_;
    // Six lines and the two default system games give the eight cards checked below.
    choose_option(named<QComboBox>(app, "linesMenu"), "6");
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    const auto cards = result_cards(app);
    QCOMPARE(cards.size(), 8);
    // The best score is taken among the plain lines only. A system game can score higher without
    // being marked, and it does not take the mark away from a line.
    int best_score = 0;
    for (const auto& result : app.run_session().last_results) {
        if (result.type == "Game")
            best_score = std::max(best_score, *result.score);
    }
    for (int i = 0; i < cards.size(); ++i) {
        const auto& result = app.run_session().last_results[static_cast<std::size_t>(i)];
        // Every line that reaches the best score is marked, so a tie marks several: with line
        // scores 81, 77 and 81 the first and third cards are both best.
        const bool best = result.type == "Game" && *result.score == best_score;
        QCOMPARE(cards[i]->objectName(), QString(best ? "bestResultCard" : "resultCard"));
        QCOMPARE(QString::fromStdString(result.title).endsWith(" BEST"), best);
        auto* badge = cards[i]->findChild<QLabel*>("scoreBadge");
        QVERIFY(badge);
        QCOMPARE(badge->text(), QString("Score %1%").arg(*result.score));
        badge->ensurePolished();
        QCOMPARE(badge->palette().color(QPalette::WindowText),
                 QColor(bv::shell::ResultCard::score_color(*result.score)));
        // mid() stops at the end of the list, so this holds when the card has at least as many
        // chips as the result has main numbers. Bonus chips after them do not matter here.
        QCOMPARE(chip_texts(cards[i]).mid(0, static_cast<int>(result.numbers.size())).size(),
                 static_cast<int>(result.numbers.size()));
    }
}

void MainWindowTest::powerball_lines_and_systems_carry_one_powerball() {
    App& app = *app_;
    choose_option(named<QComboBox>(app, "gameMenu"), "Powerball");
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    const auto cards = result_cards(app);
    // The two default lines come first and the two system games after them, so the loops below use
    // indexes 0 to 1 and 2 to 3.
    QCOMPARE(cards.size(), 4);
    for (int i = 0; i < 2; ++i) {
        const auto& result = app.run_session().last_results[static_cast<std::size_t>(i)];
        QCOMPARE(result.bonus_label, std::string("Powerball"));
        QCOMPARE(result.bonus_numbers.size(), std::size_t{1});
        QVERIFY(result.bonus_numbers[0] >= 1 && result.bonus_numbers[0] <= 20);
        QCOMPARE(cards[i]->findChild<QLabel*>("bonusLabel")->text(), QString("Powerball:"));
        // Seven main numbers and one Powerball make eight chips.
        QCOMPARE(chip_texts(cards[i]).size(), 8);
    }
    // Only the system games carry the odds of their size, under their numbers.
    for (int i = 0; i < 2; ++i)
        QVERIFY(!cards[i]->findChild<QLabel*>("cardNote"));
    // A Powerball system entry is played with a Powerball: the generated one shows it.
    for (int i = 2; i < 4; ++i) {
        QCOMPARE(cards[i]->findChild<QLabel*>("bonusLabel")->text(), QString("Powerball:"));
        QCOMPARE(app.run_session().last_results[static_cast<std::size_t>(i)].bonus_numbers.size(),
                 std::size_t{1});
        // The size is still the default 8, because Powerball offers it, so the note must be the
        // odds line for a Powerball system 8.
        QCOMPARE(cards[i]->findChild<QLabel*>("cardNote")->text(),
                 QString::fromStdString(bv::system_odds_line("Powerball", 8)));
    }
}

void MainWindowTest::a_run_after_a_different_one_shows_only_its_own_cards() {
    App& app = *app_;
    // One run of the sequence: what to choose in the menus, and which section headings must then
    // be the only ones present.
    struct Step {
        const char* game;
        const char* lines;
        const char* systems;
        QStringList sections;
    };
    // Lines with a Powerball and system games with their odds, then fewer cards with
    // neither, then the bonus rows and notes back on other cards.
    const std::vector<Step> steps = {
        {"Powerball", "6", "2", {"# Predictions", "# System Games", "# AI Draw DNA"}},
        {"Saturday Lotto", "2", "0", {"# Predictions", "# AI Draw DNA"}},
        {"Powerball", "2", "2", {"# Predictions", "# System Games", "# AI Draw DNA"}},
    };
    for (const auto& step : steps) {
        // The game is chosen first and the system count last, so the count holds whatever the game
        // change did to the system menus. Going from "0" back to "2" also brings a size back, so
        // the third step has system games again.
        choose_option(named<QComboBox>(app, "gameMenu"), step.game);
        choose_option(named<QComboBox>(app, "linesMenu"), step.lines);
        choose_option(named<QComboBox>(app, "systemGameCountMenu"), step.systems);
        QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
        expect_cards_show_the_run(app);
        // A failed check in the helper has ended only the helper. Without this the loop would go
        // on with cards that may not match the results.
        if (QTest::currentTestFailed())
            return;
        const QStringList outline = results_outline(app);
        QStringList headings;
        for (const auto& line : outline) {
            if (line.startsWith("# "))
                headings << line;
        }
        QCOMPARE(headings, step.sections);
        // Headings, result cards and the three Draw DNA cards, and nothing else.
        QCOMPARE(outline.size(),
                 static_cast<int>(step.sections.size() + app.run_session().last_results.size() + 3));
        QCOMPARE(outline.filter(QRegularExpression("^> ")).size(), 3);
        // The search covers the whole subtree of the results area, so an insight body kept from
        // the run before would show up as a fourth label.
        const auto bodies = named<QWidget>(app, "resultsFrame")->findChildren<QLabel*>("insightBody");
        QCOMPARE(bodies.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(bodies[i]->text(),
                     QString::fromStdString(
                         app.run_session().last_run_dna_cards[static_cast<std::size_t>(i)].second));
        }
    }
}

void MainWindowTest::each_run_appends_one_run_log_entry() {
    App& app = *app_;
    for (int click = 1; click <= 3; ++click) {
        QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
        // Waits for this click's entry before the next click. The count must be exactly the number
        // of clicks so far, so each run adds one entry and replaces none.
        QTRY_COMPARE(run_log_entries(workspace_->root()), static_cast<std::size_t>(click));
        const auto log = bv::read_json_document(workspace_->root() / "auto_history.json");
        // New entries go to the end of the array, so back() is the entry of the run now on screen.
        const auto& lines = log->back()["lines"];
        QCOMPARE(lines.size(), app.run_session().last_results.size());
        // Compares the main numbers only, in the order of the results, system games included.
        for (std::size_t i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i].get<bv::Numbers>(), app.run_session().last_results[i].numbers);
    }
}

void MainWindowTest::a_failed_run_log_write_keeps_the_run_and_its_insights() {
    App& app = *app_;
    const auto log_path = workspace_->root() / "auto_history.json";
    // A folder where the run log belongs: the entry cannot be written.
    std::filesystem::create_directories(log_path / "blocked");
    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // failure text. An outer value with an empty inner one would mean that the log was written.
    std::optional<std::optional<std::string>> logged;
    app.run([&](const std::optional<std::string>& failure) { logged = failure; });
    // First waits for the callback, then requires that it reported a failure. The callback writes
    // to a local variable of this test, so the wait must come before the test ends.
    QTRY_VERIFY(logged.has_value());
    QVERIFY(logged->has_value());
    // The cards, the Draw DNA and the analytics must all be there although the log entry failed:
    // the run does not depend on its log.
    QCOMPARE(result_cards(app).size(), 4);
    QVERIFY(app.run_session().last_run_dna.has_value());
    QCOMPARE(app.run_session().last_run_dna_cards.size(), std::size_t{3});
    QVERIFY(app.run_session().analytics_context.has_data);
    QVERIFY(app.run_session().current_analytics_snapshot.find("Game: Saturday Lotto") == 0);
    // Keeps the status text of the failed log write as the reference. The two later clicks, one
    // with the log still blocked and one with it writable again, must show exactly the same text.
    const QString status = named<QLabel>(app, "statusLabel")->text();
    // The button shows the same run and reports nothing more.
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    QCOMPARE(result_cards(app).size(), 4);
    QCOMPARE(named<QLabel>(app, "statusLabel")->text(), status);
    // The status is the history's, as after a run that logs.
    std::filesystem::remove_all(log_path);
    // The folder is gone now, so this run is able to log. An equal status shows that the earlier
    // text did not mention the failure.
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    QCOMPARE(named<QLabel>(app, "statusLabel")->text(), status);
}

void MainWindowTest::validation_messages_leave_the_empty_state_data() {
    // The case name selects the menu changes in the test body; the message is the status text
    // expected after them.
    QTest::addColumn<QString>("case_name");
    QTest::addColumn<QString>("message");
    QTest::newRow("systems only without system games")
        << "systems-only"
        << "Select at least one game line or system to generate.";
    QTest::newRow("no lines and no systems") << "nothing"
                                             << "Select at least one game line or system to generate.";
    QTest::newRow("system games without a size") << "no-size"
                                                 << "Choose a system size before generating system games.";
}

void MainWindowTest::validation_messages_leave_the_empty_state() {
    QFETCH(QString, case_name);
    QFETCH(QString, message);
    App& app = *app_;
    // A valid run comes first, so that there are cards and results which the refused run has to
    // remove.
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    QVERIFY(!app.run_session().last_results.empty());
    if (case_name == "systems-only") {
        // The line menu still says 2, but with only systems wanted those lines do not count, so
        // nothing is left to generate.
        choose_option(named<QComboBox>(app, "systemGameCountMenu"), "0");
        QTest::mouseClick(named<QCheckBox>(app, "systemOnlyCheckBox"), Qt::LeftButton);
    } else if (case_name == "nothing") {
        // Size 0 also clears the system count, so neither lines nor system games remain.
        choose_option(named<QComboBox>(app, "linesMenu"), "0");
        choose_option(named<QComboBox>(app, "systemsMenu"), "0");
    } else {
        // The menus never offer this pair to a user; a caller can still set it.
        named<QComboBox>(app, "systemsMenu")->setCurrentIndex(0);
    }
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    QCOMPARE(named<QLabel>(app, "statusLabel")->text(), message);
    // A refused run does not leave the former cards standing under its message: the area returns
    // to the empty state and the stored results are cleared.
    QCOMPARE(results_outline(app), QStringList{"(empty state)"});
    QVERIFY(app.run_session().last_results.empty());
    // The single entry is that of the first, valid run, which a worker may still be writing. The
    // refused run adds none.
    QTRY_COMPARE(run_log_entries(workspace_->root()), std::size_t{1});
}

void MainWindowTest::the_side_panel_puts_its_cards_beside_the_official_card_only_beside_wide_results() {
    App& app = *app_;
    auto* panel = named<QWidget>(app, "sidePanel");
    auto* official = named<QWidget>(app, "officialColumn");
    auto* cards = named<QWidget>(app, "cardsColumn");
    app.resize(1340, 820);
    // Widths and positions are settled by the layouts once the window is shown, so the window has
    // to be exposed before anything is measured.
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    // At a width of 1340 the side panel is 470 wide and stacks its two columns, so the cards start
    // below the official card.
    QTRY_COMPARE(panel->width(), 470);
    QVERIFY(cards->y() > official->y());
    app.resize(1900, 1000);
    QTRY_VERIFY(panel->width() > 800);
    // In the wide window both columns start at the same height, and the next check requires the
    // cards to begin at or beyond the right edge of the official card, without overlap.
    QCOMPARE(cards->y(), official->y());
    QVERIFY(cards->x() >= official->x() + official->width());
    // The side panel may grow only as long as the results keep at least 560 pixels.
    QVERIFY(named<QWidget>(app, "resultsScroll")->width() >= 560);
    // Whole, with the charts below keeping their room.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto* scroll = named<QScrollArea>(app, "snapshotScroll");
    auto* body = named<QWidget>(app, "snapshotBody");
    // The body's height depends on its width because its texts wrap. The viewport must be at least
    // as high as the body needs at its present width, which leaves the scroll bar no range.
    QTRY_VERIFY(scroll->viewport()->height() >= body->heightForWidth(body->width()));
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    QVERIFY(named<QWidget>(app, "chartTabs")->height() >= 300);
}

void MainWindowTest::empty_state_fits_the_results_column_at_the_minimum_size() {
    App& app = *app_;
    app.resize(1180, 720);
    app.show();
    // A new window holds the empty state, so no run is needed to get this card.
    auto* card = named<QWidget>(app, "resultsFrame")->findChild<QWidget*>("emptyStateCard");
    QTRY_VERIFY(card->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The results column has no horizontal scroll bar: anything wider is cut off.
    const int visible_width = named<QScrollArea>(app, "resultsScroll")->viewport()->width();
    // Maps the card's right edge into the viewport, where it may reach the viewport's width but
    // not pass it: a card at x = 10 and 500 wide ends at 510 and needs a viewport of at least 510.
    // The message gives both numbers on failure.
    QVERIFY2(
        card->mapTo(named<QScrollArea>(app, "resultsScroll")->viewport(), QPoint(card->width(), 0)).x() <=
            visible_width,
        qPrintable(QString("card ends at %1 of %2")
                       .arg(card->mapTo(named<QScrollArea>(app, "resultsScroll")->viewport(),
                                        QPoint(card->width(), 0))
                                .x())
                       .arg(visible_width)));
}

void MainWindowTest::hero_numbers_split_main_and_bonus_data() {
    QTest::addColumn<QString>("game");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QList<int>>("chip_counts");
    // The first seven values are the main numbers and the eighth is the Powerball.
    QTest::newRow("powerball of eight values")
        << "Powerball" << QList<int>{1, 5, 9, 14, 22, 28, 33, 7} << QStringList{"Latest Numbers", "Powerball"}
        << QList<int>{7, 1};
    // The same number of values splits differently here: six main numbers and two under "Supp".
    // The split therefore has to follow the game and not just the length of the list.
    QTest::newRow("saturday of eight values") << "Saturday Lotto" << QList<int>{3, 11, 19, 27, 35, 42, 7, 30}
                                              << QStringList{"Latest Numbers", "Supp"} << QList<int>{6, 2};
    // With six values nothing remains after the main numbers, so there must be no empty "Supp"
    // group.
    QTest::newRow("saturday of six values") << "Saturday Lotto" << QList<int>{3, 11, 19, 27, 35, 42}
                                            << QStringList{"Latest Numbers"} << QList<int>{6};
    // An empty list gives no groups at all; the test then expects a text in their place.
    QTest::newRow("no latest numbers") << "Saturday Lotto" << QList<int>{} << QStringList{} << QList<int>{};
}

void MainWindowTest::hero_numbers_split_main_and_bonus() {
    QFETCH(QString, game);
    QFETCH(QList<int>, numbers);
    QFETCH(QStringList, groups);
    QFETCH(QList<int>, chip_counts);
    App& app = *app_;
    // The state fields are set directly and then drawn, so no fetch is needed. The numbers alone
    // would draw wrongly, since the game decides where they are split.
    app.live_data().snapshot.current_snapshot_game = game.toStdString();
    app.live_data().snapshot.current_latest_numbers.assign(numbers.begin(), numbers.end());
    app.render_snapshot();
    const auto group_widgets =
        named<QWidget>(app, "heroNumbersFrame")->findChildren<QWidget*>("heroNumberGroup");
    QStringList labels;
    QList<int> counts;
    // The group's title is read from a property and its numbers from the chip rows inside it,
    // which gives two parallel lists to compare with the row's expectations.
    for (auto* group : group_widgets) {
        labels << group->property("groupLabel").toString();
        counts << static_cast<int>(chip_texts(group).size());
    }
    QCOMPARE(labels, groups);
    QCOMPARE(counts, chip_counts);
    if (numbers.isEmpty()) {
        QCOMPARE(named<QWidget>(app, "heroNumbersFrame")->findChild<QLabel*>("heroNumbersEmpty")->text(),
                 QString("Latest result numbers will appear here when the official page exposes them."));
    } else {
        // The first chip must be the first value given, so the numbers are neither sorted nor
        // shifted between the groups.
        QCOMPARE(chip_texts(group_widgets.front()).front(), QString::number(numbers.front()));
    }
    // Rows without a second group have no bonus face to compare, so they end here.
    if (group_widgets.size() < 2)
        return;
    // A bonus ball has one face in the snapshot and on the result cards.
    const QColor hero_bonus = group_widgets.back()->findChild<bv::shell::ChipRow*>()->face();
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    // A run has at least one best line, so this card exists. It must have a second chip row, and
    // its last row is the bonus row compared with the hero group's.
    const auto* card = named<QWidget>(app, "bestResultCard");
    const auto rows = card->findChildren<bv::shell::ChipRow*>();
    QVERIFY(rows.size() >= 2);
    QCOMPARE(rows.back()->face(), hero_bonus);
}

void MainWindowTest::snapshot_panel_follows_the_state_fields() {
    App& app = *app_;
    // Only the game and the links are filled in at first. The panel then names the game but keeps
    // its refreshing badge and the placeholder texts for the offer and the schedule.
    app.live_data().snapshot.current_snapshot_game = "Oz Lotto";
    app.live_data().snapshot.current_play_url.clear();
    app.live_data().snapshot.current_how_to_play_url = "https://example.invalid/rules";
    app.live_data().snapshot.current_results_url = "https://example.invalid/results";
    app.render_snapshot();
    QCOMPARE(named<QLabel>(app, "snapshotMetaLabel")->text(), QString("Updated for Oz Lotto"));
    QCOMPARE(named<QLabel>(app, "heroLiveBadge")->text(), QString("REFRESHING LIVE DATA"));
    QCOMPARE(named<QLabel>(app, "heroGameLabel")->text(), QString("Oz Lotto"));
    QCOMPARE(named<QLabel>(app, "heroOfferLabel")->text(),
             QString("Official offer not exposed in public page markup"));
    QCOMPARE(named<QLabel>(app, "heroScheduleLabel")->text(),
             QString("Refreshing draw schedule and entry timing from The Lott..."));
    // A link button is enabled only when its address is known: the play address was cleared, while
    // the other two were set.
    QVERIFY(!named<QPushButton>(app, "openPlayButton")->isEnabled());
    QVERIFY(named<QPushButton>(app, "openRulesButton")->isEnabled());
    QVERIFY(named<QPushButton>(app, "openResultsButton")->isEnabled());

    // Now the remaining fields arrive, and drawing again has to replace each placeholder and turn
    // the badge to live.
    app.live_data().snapshot.current_site_time = "2026-03-10 08:30:00";
    app.live_data().snapshot.current_headline = "Oz Lotto $30 Million";
    app.live_data().snapshot.current_offer_label = "Division 1: $30 Million";
    app.live_data().snapshot.current_draw_schedule = "Draws every Tuesday night";
    app.run_session().current_analytics_snapshot = "Game: Oz Lotto";
    app.render_snapshot();
    // The site time is reformatted for reading: day before month, the month as a word, and a
    // 12-hour clock without seconds.
    QCOMPARE(named<QLabel>(app, "snapshotMetaLabel")->text(),
             QString("Updated for Oz Lotto | Site time: 10 Mar 2026 08:30 AM"));
    QCOMPARE(named<QLabel>(app, "heroLiveBadge")->text(), QString("LIVE OFFICIAL SNAPSHOT"));
    QCOMPARE(named<QLabel>(app, "heroHeadlineLabel")->text(), QString("Oz Lotto $30 Million"));
    QCOMPARE(named<QLabel>(app, "heroOfferLabel")->text(), QString("Division 1: $30 Million"));
    QCOMPARE(named<QLabel>(app, "heroScheduleLabel")->text(), QString("Draws every Tuesday night"));
    QCOMPARE(named<QLabel>(app, "brandTitleLabel")->text(), QString("Tuesday's Draw Ready"));
    // The summary puts the headline and the offer first, then a blank line, then the analytics
    // text of the run session.
    QCOMPARE(
        named<QLabel>(app, "analyticsSummaryLabel")->text(),
        QString("Headline: Oz Lotto $30 Million\nPublic offer: Division 1: $30 Million\n\nGame: Oz Lotto"));
}

void MainWindowTest::link_buttons_open_the_official_pages() {
    App& app = *app_;
    app.live_data().snapshot.current_how_to_play_url = "https://example.invalid/rules";
    app.render_snapshot();
    QTest::mouseClick(named<QPushButton>(app, "openRulesButton"), Qt::LeftButton);
    // Compares the whole list, so the click must open exactly one page.
    QCOMPARE(dialogs_->opened_urls, std::vector<QString>{"https://example.invalid/rules"});
    // An empty address is answered with an information message and is not passed on to be opened.
    // The disabled button cannot lead here, so the method is called directly.
    app.open_external_link("");
    QCOMPARE(dialogs_->shown.back().kind, QString("info"));
    QCOMPARE(dialogs_->shown.back().text,
             QString("This official page is not available for the current game yet."));
    dialogs_->open_url_error = "no browser";
    QTest::mouseClick(named<QPushButton>(app, "openRulesButton"), Qt::LeftButton);
    QCOMPARE(dialogs_->shown.back().kind, QString("error"));
    QCOMPARE(dialogs_->shown.back().text, QString("Could not open link:\nno browser"));
    QCOMPARE(dialogs_->shown.back().title, QString("Ballvane AI Pro"));
    QCOMPARE(app.statusBar()->currentMessage(),
             QString("Could not open https://example.invalid/rules in a web browser."));
}

void MainWindowTest::export_writes_what_the_core_writer_writes() {
    App& app = *app_;
    choose_option(named<QComboBox>(app, "gameMenu"), "Powerball");
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    // The odds at the top are those of the run's game, whatever the menu shows now.
    choose_option(named<QComboBox>(app, "gameMenu"), "Oz Lotto");
    const auto target = workspace_->root() / "exports" / "run.csv";
    // The folder is created here because the export does not create it.
    std::filesystem::create_directories(target.parent_path());
    // The file already has content, so an export that appended to it or left a tail behind would
    // differ from the expected text.
    bv::test::write_text_file(target, "old content that must go\n");
    dialogs_->save_answer = QString::fromStdString(target.string());
    QTest::mouseClick(named<QPushButton>(app, "exportButton"), Qt::LeftButton);
    // The export runs as a file job after the click returns. Reading the file before the job ends
    // could show the old content or only part of the new.
    QTRY_VERIFY(!app.maintenance().file_job_running());

    // Builds the expected text from the same session with the core writer and names Powerball
    // explicitly, although the menu shows Oz Lotto by now.
    QCOMPARE(
        bv::test::read_text_file(target),
        bv::build_run_csv(app.run_session().last_results, app.run_session().last_run_dna_cards, "Powerball"));
    const auto& request = dialogs_->file_requests.back();
    // The save dialog must open in the workspace's runtime root, offer only CSV files and leave
    // the file name to the user.
    QCOMPARE(request.start_folder, QString::fromStdString(app.workspace().runtime_root.string()));
    QCOMPARE(request.default_suffix, QString("csv"));
    QCOMPARE(request.filters, QStringList{"CSV Files (*.csv)"});
    QVERIFY(request.proposed_name.isEmpty());
    QCOMPARE(dialogs_->last_text(), "Exported current run to:\n" + QString::fromStdString(target.string()));
    // Checks the file for the game's name directly, as the comparison above would also hold if the
    // core writer left it out.
    QVERIFY(bv::test::read_text_file(target).find("Powerball,") != std::string::npos);
}

void MainWindowTest::export_without_results_or_cancelled_writes_nothing() {
    App& app = *app_;
    // Without results the click ends in a message, and the save dialog is not even asked for.
    QTest::mouseClick(named<QPushButton>(app, "exportButton"), Qt::LeftButton);
    QCOMPARE(dialogs_->last_text(), QString("Generate some results before exporting."));
    QVERIFY(dialogs_->file_requests.empty());
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    // An empty answer stands for a cancelled save dialog.
    dialogs_->save_answer.reset();
    const auto messages = dialogs_->shown.size();
    QTest::mouseClick(named<QPushButton>(app, "exportButton"), Qt::LeftButton);
    QCOMPARE(dialogs_->file_requests.size(), std::size_t{1});
    // Cancelling is silent: the dialog was requested once, but the number of messages stays as it
    // was.
    QCOMPARE(dialogs_->shown.size(), messages);
    // The folder does not exist, so the write must fail with an error message. The last check
    // makes sure that the file was not created all the same.
    const auto unwritable = workspace_->root() / "missing-folder" / "run.csv";
    dialogs_->save_answer = QString::fromStdString(unwritable.string());
    QTest::mouseClick(named<QPushButton>(app, "exportButton"), Qt::LeftButton);
    QTRY_VERIFY(!app.maintenance().file_job_running());
    QCOMPARE(dialogs_->shown.back().kind, QString("error"));
    QVERIFY(!std::filesystem::exists(unwritable));
}

void MainWindowTest::window_icon_falls_back_to_icon_png() {
    // The return value is the name of the file that was used: logo.png first, then Icon.png, and
    // an empty string when neither is there. The files are removed in that order, from the
    // workspace's own assets folder, so other tests keep theirs.
    QCOMPARE(QString::fromStdString(bv::shell::set_window_icon(app_.get())), QString("logo.png"));
    std::filesystem::remove(workspace_->root() / "assets" / "logo.png");
    QCOMPARE(QString::fromStdString(bv::shell::set_window_icon(app_.get())), QString("Icon.png"));
    QVERIFY(!app_->windowIcon().isNull());
    std::filesystem::remove(workspace_->root() / "assets" / "Icon.png");
    QCOMPARE(QString::fromStdString(bv::shell::set_window_icon(app_.get())), QString());
}

void MainWindowTest::image_cache_keeps_sizes_apart_and_misses_nothing() {
    bv::shell::UiImageCache cache;
    // The same file is requested in two sizes. Each size needs an entry of its own, as otherwise
    // the second request would return the first image at the wrong size.
    const auto small = cache.load_ui_image("star.png", QSize(18, 18));
    const auto large = cache.load_ui_image("star.png", QSize(24, 24));
    QVERIFY(small && large);
    QCOMPARE(small->size(), QSize(18, 18));
    QCOMPARE(large->size(), QSize(24, 24));
    QCOMPARE(cache.size(), std::size_t{2});
    // A missing file gives no image and is not stored, so the cache still holds two entries after
    // two such requests. A remembered miss would hide the file when it is added below.
    QVERIFY(!cache.load_ui_image("no-such.png", QSize(18, 18)));
    QVERIFY(!cache.load_ui_image("no-such.png", QSize(18, 18)));
    QCOMPARE(cache.size(), std::size_t{2});
    // A file that appears later is found on the next request.
    std::filesystem::copy_file(workspace_->root() / "assets" / "star.png",
                               workspace_->root() / "assets" / "no-such.png");
    QVERIFY(cache.load_ui_image("no-such.png", QSize(18, 18)));
}

// The window at its smallest: what a run says is on screen, and so is every sidebar
// action, without a part of it cut off by the scrolling column or the window's edge.
void MainWindowTest::messages_and_every_action_are_in_sight_at_the_minimum_size() {
    App& app = *app_;
    app.resize(1180, 720);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    // The window must really take its smallest size; contents that forced it wider or higher would
    // make the checks below meaningless.
    QCOMPARE(app.size(), QSize(1180, 720));
    // Nothing is left to generate, so the click produces the message whose visibility is checked.
    choose_option(named<QComboBox>(app, "linesMenu"), "0");
    choose_option(named<QComboBox>(app, "systemsMenu"), "0");
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    auto* status = named<QLabel>(app, "statusLabel");
    QCOMPARE(status->text(), QString("Select at least one game line or system to generate."));
    QTRY_VERIFY(status->isVisible());
    // A widget counts as in sight when it is visible, lies within the window, and its visible
    // region spans its whole rectangle. The last condition catches a button half covered by the
    // edge of the scroll area, which the first two would accept.
    const auto fully_in_sight = [&app](QWidget* widget) {
        const QRect in_window(widget->mapTo(&app, QPoint(0, 0)), widget->size());
        return widget->isVisible() && app.rect().contains(in_window) &&
               widget->visibleRegion().boundingRect() == widget->rect();
    };
    QVERIFY(fully_in_sight(status));
    // These two buttons are checked without scrolling, so they must be in sight wherever the
    // sidebar column stands.
    QVERIFY(fully_in_sight(named<QPushButton>(app, "refreshButton")));
    QVERIFY(fully_in_sight(named<QPushButton>(app, "helpButton")));
    // The scrolling column brings every other action into sight, whole.
    auto* sidebar_scroll = named<QScrollArea>(app, "sidebarScroll");
    for (const char* name :
         {"generateButton", "checkNumbersButton", "saveRunButton", "lineVaultButton", "accountAccessButton",
          "exportButton", "updatesButton", "backupButton", "restoreButton"}) {
        auto* button = named<QPushButton>(app, name);
        // With margins of 0 the column scrolls only as far as needed, so the button may end up
        // flush with the edge but must not be cut.
        sidebar_scroll->ensureWidgetVisible(button, 0, 0);
        QVERIFY2(fully_in_sight(button), name);
    }
}

void MainWindowTest::results_after_a_game_switch_are_marked_and_saved_under_their_game() {
    App& app = *app_;
    // Puts official records for both games into the cache, each with its own headline, so that a
    // headline shown for the wrong game can be recognised.
    app.live_data().live_game_cache["Saturday Lotto"] =
        bv::test::sample_official_record("Saturday Lotto", "Saturday $30 Million");
    app.live_data().live_game_cache["Powerball"] = bv::test::sample_official_record("Powerball");
    choose_option(named<QComboBox>(app, "gameMenu"), "Powerball");
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    QCOMPARE(named<QLabel>(app, "resultsGameLabel")->text(), QString("Results for Powerball"));
    // A copy, because the number of lines is needed for the vault checks after the menu has moved
    // to another game.
    const auto lines = app.run_session().last_results;
    QVERIFY(!lines.empty());

    choose_option(named<QComboBox>(app, "gameMenu"), "Saturday Lotto");
    auto* marker = named<QLabel>(app, "resultsGameLabel");
    // Changing the game keeps the Powerball cards, so the label above them is marked stale and
    // names both games.
    QVERIFY(marker->property("stale").toBool());
    QVERIFY(
        marker->text().startsWith("These results are for Powerball. The game menu now shows Saturday Lotto"));
    // The analytics card does not put Saturday's headline above Powerball's analytics.
    const QString analytics = named<QLabel>(app, "analyticsSummaryLabel")->text();
    QVERIFY2(!analytics.contains("Saturday $30 Million"), qPrintable(analytics));
    QVERIFY(analytics.contains("Powerball"));

    // The answer must be set before the click, which asks for a text when saving.
    dialogs_->text_answer = "Evening set";
    QTest::mouseClick(named<QPushButton>(app, "saveRunButton"), Qt::LeftButton);
    QTRY_COMPARE(dialogs_->last_text(), QString("Saved %1 lines to My Line Vault.").arg(lines.size()));
    // Reads the vault file itself: the lines must be stored under Powerball, the game of the run,
    // and none under Saturday Lotto, which the menu shows.
    const auto powerball = bv::get_game_snapshot("Powerball", app.vault().vault_file);
    QCOMPARE(powerball.total_saved_lines, static_cast<int>(lines.size()));
    QCOMPARE(bv::get_game_snapshot("Saturday Lotto", app.vault().vault_file).total_saved_lines, 0);
    // The card follows the menu's game, which saved nothing.
    QVERIFY(named<QLabel>(app, "vaultSummaryLabel")->text().startsWith("Saved lines: 0\n"));

    // Back on the run's game the marker is plain again; a new run of the menu's game replaces it.
    choose_option(named<QComboBox>(app, "gameMenu"), "Powerball");
    // The mark depends on whether the menu and the run name the same game, so returning to
    // Powerball clears it without a new run.
    QVERIFY(!named<QLabel>(app, "resultsGameLabel")->property("stale").toBool());
    choose_option(named<QComboBox>(app, "gameMenu"), "Saturday Lotto");
    QTest::mouseClick(named<QPushButton>(app, "generateButton"), Qt::LeftButton);
    QCOMPARE(named<QLabel>(app, "resultsGameLabel")->text(), QString("Results for Saturday Lotto"));
    // The run and the menu agree again, so the summary may begin with Saturday's headline, which
    // it had to leave out above.
    QVERIFY(
        named<QLabel>(app, "analyticsSummaryLabel")->text().startsWith("Headline: Saturday $30 Million\n"));
}

// Supplies the program's entry point. The moc include below it is needed because the class with
// Q_OBJECT is defined in a source file and not in a header.
BV_SHELL_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
