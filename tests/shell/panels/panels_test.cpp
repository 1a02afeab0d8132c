// The panels of the main window on their own, without a main window: what each shows
// from the data it is given and which signal each user action sends.
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "shell/panels/access_card.h"
#include "shell/panels/chart_tabs.h"
#include "shell/panels/results_area.h"
#include "shell/panels/sidebar.h"
#include "shell/panels/snapshot_panel.h"
#include "shell/panels/vault_card.h"
#include "shell/state/live_data_session.h"
#include "shell/state/startup_sequence.h"
#include "shell/state/workspace_info.h"
#include "shell/support/ui_images.h"
#include "shell/widgets/chart_canvas.h"
#include "shell/widgets/chip_row.h"
#include "shell/widgets/result_card.h"
#include "shell_test_support.h"

using bv::shell::Sidebar;
using bv::test::named;

// Lets an action travel inside a QVariant, which both the "action" data column and the arguments
// recorded by a signal spy need. The macro has to stand outside any namespace and before the first
// use of the type in a template below.
Q_DECLARE_METATYPE(Sidebar::Action)

namespace {

// Flattens the results frame into strings such as "insightCard:Run Signature", so one comparison
// covers kind, title and order. The order is that of the frame's child list, not of positions on
// screen, and children with other object names are passed over. A result card must hold a label
// named "cardTitle", since its text is read directly.
QStringList card_outline(QWidget& area) {
    QStringList outline;
    auto* frame = named(area, "resultsFrame");
    // Direct children only, so that widgets nested inside a card do not turn up as entries of
    // their own.
    for (auto* child : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString name = child->objectName();
        // Headings and insight cards give their title through a property, while result cards give
        // it through a label inside them.
        if (name == "sectionHeading" || name == "insightCard")
            outline << name + ":" + child->property("title").toString();
        else if (name == "resultCard" || name == "bestResultCard")
            outline << name + ":" + child->findChild<QLabel*>("cardTitle")->text();
        else if (name == "emptyStateCard")
            outline << name;
    }
    return outline;
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test function, once per data row where
// there are rows, so no test sees the state of another. A slot whose name ends in _data fills the
// rows for the slot of the same name without that ending. The tests find widgets by object name,
// so renaming a widget in a panel breaks them here.
class PanelsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sidebar_buttons_send_their_actions_data();
    void sidebar_buttons_send_their_actions();
    void sidebar_game_change_reaches_listeners_after_the_sizes_follow();
    void sidebar_reads_the_run_choices_as_numbers();
    void access_card_follows_the_signed_in_state();
    void snapshot_panel_shows_a_snapshot_and_links_its_addresses();
    void snapshot_panel_shows_a_fetch_failure_as_plain_text();
    void results_area_lists_cards_in_order_and_clears();
    void results_area_rebuild_reuses_matching_widgets_and_drops_the_rest();
    void chart_tabs_draw_the_selected_tab_once_per_context();
    void live_data_session_requests_and_shows_records();
    void startup_sequence_runs_each_step_once_in_order();

private:
    std::unique_ptr<bv::test::ShellWorkspace> workspace_;
    // Handed by reference to the panels. These are locals of the test slots, so they are gone
    // before cleanup() resets the cache.
    std::unique_ptr<bv::shell::UiImageCache> images_;
};

void PanelsTest::init() {
    // Turns any Qt warning into a failure. Qt Test forgets the pattern when a test function ends,
    // so it has to be set again here rather than once for the class.
    QTest::failOnWarning(QRegularExpression(".*"));
    workspace_ = std::make_unique<bv::test::ShellWorkspace>(false);
    images_ = std::make_unique<bv::shell::UiImageCache>();
}

void PanelsTest::cleanup() {
    // Released in the reverse order of init(), so the cache does not outlive the workspace it was
    // created after.
    images_.reset();
    workspace_.reset();
}

// Pairs the object name of a button with the action its click must send. A new button needs only a
// new row here.
void PanelsTest::sidebar_buttons_send_their_actions_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<Sidebar::Action>("action");
    QTest::newRow("generate") << "generateButton" << Sidebar::Action::Generate;
    QTest::newRow("check numbers") << "checkNumbersButton" << Sidebar::Action::CheckNumbers;
    QTest::newRow("save run") << "saveRunButton" << Sidebar::Action::SaveRun;
    QTest::newRow("vault") << "lineVaultButton" << Sidebar::Action::OpenVault;
    QTest::newRow("account") << "accountAccessButton" << Sidebar::Action::AccountAccess;
    QTest::newRow("export") << "exportButton" << Sidebar::Action::ExportCsv;
    QTest::newRow("updates") << "updatesButton" << Sidebar::Action::CheckUpdates;
    QTest::newRow("backup") << "backupButton" << Sidebar::Action::Backup;
    QTest::newRow("restore") << "restoreButton" << Sidebar::Action::Restore;
    QTest::newRow("refresh") << "refreshButton" << Sidebar::Action::Refresh;
    QTest::newRow("help") << "helpButton" << Sidebar::Action::Help;
}

// Runs once per row with a fresh sidebar. The count of exactly one catches both a button that is
// not connected and one that is connected twice.
void PanelsTest::sidebar_buttons_send_their_actions() {
    QFETCH(QString, button);
    QFETCH(Sidebar::Action, action);
    Sidebar sidebar(nullptr, *images_, bv::shell::WorkspaceInfo{}, "Sign in to unlock desktop access.");
    QSignalSpy actions(&sidebar, &Sidebar::action_requested);
    // The temporary byte array behind constData() lives until the end of the full expression,
    // which is long enough for the lookup by name.
    QTest::mouseClick(named<QPushButton>(sidebar, button.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(actions.count(), 1);
    // The first index picks the emission and the second its argument, which comes back as a
    // QVariant.
    QCOMPARE(actions.at(0).at(0).value<Sidebar::Action>(), action);
}

void PanelsTest::sidebar_game_change_reaches_listeners_after_the_sizes_follow() {
    Sidebar sidebar(nullptr, *images_, bv::shell::WorkspaceInfo{}, {});
    QStringList seen;
    // The listener reads the other controls while the signal is being sent. What it records
    // therefore shows whether the sizes and the cost had already been brought up to date at that
    // moment; reading them after the change would not reveal a wrong order.
    connect(&sidebar, &Sidebar::game_changed, this, [&](const QString& game) {
        seen << game + " " + named<QComboBox>(sidebar, "systemsMenu")->itemText(1) + " " +
                    named<QLabel>(sidebar, "costLabel")->text();
    });
    bv::test::choose_option(named<QComboBox>(sidebar, "gameMenu"), "Oz Lotto");
    // Oz Lotto's sizes start at 7; System 8 of a seven-number game covers 8 lines.
    QCOMPARE(seen, QStringList{"Oz Lotto 7 Generated Estimate: $21.60"});
    // A new line count is not a game change, so the list keeps its single entry.
    bv::test::choose_option(named<QComboBox>(sidebar, "linesMenu"), "4");
    QCOMPARE(seen.size(), 1);
}

void PanelsTest::sidebar_reads_the_run_choices_as_numbers() {
    Sidebar sidebar(nullptr, *images_, bv::shell::WorkspaceInfo{}, {});
    // The game comes first because changing it also changes the sizes on offer, which could undo a
    // size chosen earlier.
    bv::test::choose_option(named<QComboBox>(sidebar, "gameMenu"), "Powerball");
    bv::test::choose_option(named<QComboBox>(sidebar, "linesMenu"), "5");
    bv::test::choose_option(named<QComboBox>(sidebar, "systemsMenu"), "0");
    // A click toggles the box, so the true value expected below also means that it starts out
    // unticked.
    QTest::mouseClick(named<QCheckBox>(sidebar, "systemOnlyCheckBox"), Qt::LeftButton);
    const bv::shell::RunChoices choices = sidebar.run_choices();
    QCOMPARE(choices.game, std::string("Powerball"));
    QCOMPARE(choices.line_count, 5);
    QCOMPARE(choices.system_size, 0);
    QCOMPARE(choices.system_count, 0);  // follows the size "0"
    QVERIFY(choices.systems_only);
}

void PanelsTest::access_card_follows_the_signed_in_state() {
    bv::shell::AccessCard card(nullptr, *images_, "Sign in to unlock desktop access.");
    // Both buttons are looked up once and used across the two set_access() calls, so the card has
    // to keep the same button objects when its state changes.
    auto* open = named<QPushButton>(card, "accessOpenButton");
    auto* sign_out = named<QPushButton>(card, "accessSignOutButton");
    card.set_access("Signed in as Riley.", true);
    QCOMPARE(named<QLabel>(card, "accessSummaryLabel")->text(), QString("Signed in as Riley."));
    QCOMPARE(open->text(), QString("Open Account"));
    QVERIFY(sign_out->isEnabled());
    QSignalSpy opened(&card, &bv::shell::AccessCard::open_clicked);
    QSignalSpy signed_out(&card, &bv::shell::AccessCard::sign_out_clicked);
    // Both buttons are clicked before either count is read. If one click sent both signals, one of
    // the counts would be 2.
    QTest::mouseClick(open, Qt::LeftButton);
    QTest::mouseClick(sign_out, Qt::LeftButton);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(signed_out.count(), 1);
    // Going back from signed in to signed out must undo the earlier state: the caption returns to
    // "Sign In" and signing out is disabled again.
    card.set_access("Login required.", false);
    QCOMPARE(open->text(), QString("Sign In"));
    QVERIFY(!sign_out->isEnabled());
}

void PanelsTest::snapshot_panel_shows_a_snapshot_and_links_its_addresses() {
    const bv::AnalyticsContext context = bv::empty_analytics_context();
    bv::shell::SnapshotPanel panel(nullptr, *images_, context, "Saturday Lotto", "No saved lines yet.",
                                   "Generate a run to see analytics.");
    // The snapshot is for Powerball while the panel is built and rendered with Saturday Lotto, so
    // the labels below show which of the two games wins.
    bv::shell::OfficialSnapshot snapshot;
    snapshot.current_snapshot_game = "Powerball";
    snapshot.current_headline = "Powerball $20 Million";
    snapshot.current_latest_numbers = {1, 2, 3, 4, 5, 6, 7, 8};
    snapshot.current_results_url = "https://example.invalid/results";
    panel.render_snapshot(snapshot, bv::shell::FetchState{}, "Saturday Lotto", "Game: Powerball");
    QCOMPARE(named<QLabel>(panel, "snapshotMetaLabel")->text(), QString("Updated for Powerball"));
    QCOMPARE(named<QLabel>(panel, "heroGameLabel")->text(), QString("Powerball"));
    // The headline comes first, then a blank line, then the analytics text passed as the last
    // argument.
    QCOMPARE(named<QLabel>(panel, "analyticsSummaryLabel")->text(),
             QString("Headline: Powerball $20 Million\n\nGame: Powerball"));
    QStringList groups;
    for (auto* group : named(panel, "heroNumbersFrame")->findChildren<QWidget*>("heroNumberGroup"))
        groups << group->property("groupLabel").toString();
    // The eight numbers of the Powerball snapshot are shown as two labelled groups, in this order.
    QCOMPARE(groups, (QStringList{"Latest Numbers", "Powerball"}));

    // Only a results address was filled in, so the play button has nothing to open and stays
    // disabled.
    QVERIFY(!named<QPushButton>(panel, "openPlayButton")->isEnabled());
    QSignalSpy links(&panel, &bv::shell::SnapshotPanel::link_clicked);
    QTest::mouseClick(named<QPushButton>(panel, "openResultsButton"), Qt::LeftButton);
    // The address of the snapshot on show at the click, not a later one.
    snapshot.current_results_url = "https://example.invalid/later";
    // The caller's snapshot has changed since it was rendered, yet the second click must still
    // send the address that was rendered. The panel therefore cannot rely on the caller's object
    // after render_snapshot() returns.
    QTest::mouseClick(named<QPushButton>(panel, "openResultsButton"), Qt::LeftButton);
    QCOMPARE(links.count(), 2);
    QCOMPARE(links.at(1).at(0).toString(), QString("https://example.invalid/results"));

    // The vault card is reached through the panel, but its labels and buttons are found by
    // searching the panel itself, so it has to be a descendant of the panel.
    panel.vault_card().set_summary("Saved lines: 3");
    QCOMPARE(named<QLabel>(panel, "vaultSummaryLabel")->text(), QString("Saved lines: 3"));
    // The save click is a signal of the vault card, not of the panel, so listeners have to connect
    // to the card.
    QSignalSpy saves(&panel.vault_card(), &bv::shell::VaultCard::save_run_clicked);
    QTest::mouseClick(named<QPushButton>(panel, "vaultSaveButton"), Qt::LeftButton);
    QCOMPARE(saves.count(), 1);
}

// The failure may carry a service's own message, markup and all: it is shown as written.
void PanelsTest::snapshot_panel_shows_a_fetch_failure_as_plain_text() {
    const bv::AnalyticsContext context = bv::empty_analytics_context();
    bv::shell::SnapshotPanel panel(nullptr, *images_, context, "Saturday Lotto", "No saved lines yet.",
                                   "Generate a run to see analytics.");
    bv::shell::FetchState fetch;
    fetch.outcome = bv::shell::FetchState::Outcome::Failed;
    // Holds tags, an image address and a bare ampersand, each of which would look different if the
    // text were read as rich text.
    fetch.failure =
        "results service: <b>Down</b> for <img src='https://example.invalid/x.png'> maintenance & more";
    panel.render_snapshot(bv::shell::OfficialSnapshot{}, fetch, "Saturday Lotto", "");
    const auto* label = named<QLabel>(panel, "fetchFailureLabel");
    // The tooltip has to carry the whole message, with its tags still visible as characters.
    QCOMPARE(bv::test::shown_tooltip(*label), QString::fromStdString(fetch.failure));
    // With Qt's automatic format the tags would be taken for markup, so the format has to be set
    // explicitly.
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void PanelsTest::results_area_lists_cards_in_order_and_clears() {
    bv::shell::ResultsArea area(nullptr, *images_);
    area.show_empty_state();
    QCOMPARE(card_outline(area), QStringList{"emptyStateCard"});
    // The outline checked next has no "emptyStateCard", so clear() has to take that card away
    // before the real ones are added.
    area.clear();
    area.add_section("Predictions", "star.png");
    area.add_result_card("Game 1 BEST", {1, 2, 3, 4, 5, 6}, 84, "Supp", {7});
    // A result without a score is allowed: the card still appears in its place, as a plain
    // "resultCard".
    area.add_result_card("Game 2", {8, 9, 10, 11, 12, 13}, std::nullopt);
    area.add_insight_card("Run Signature", "Even spread.");
    QCOMPARE(card_outline(area), (QStringList{"sectionHeading:Predictions", "bestResultCard:Game 1 BEST",
                                              "resultCard:Game 2", "insightCard:Run Signature"}));
    // Called on a filled area without clear() before it, so it has to remove the existing cards
    // itself.
    area.show_empty_state();
    QCOMPARE(card_outline(area), QStringList{"emptyStateCard"});
}

// Fills the area twice, each time inside the scope of a Rebuild object, and looks at the result
// once that scope has closed. The second filling has less content, which shows both halves of the
// rule: a widget with a counterpart is kept and updated, and one without is deleted.
void PanelsTest::results_area_rebuild_reuses_matching_widgets_and_drops_the_rest() {
    bv::shell::ResultsArea area(nullptr, *images_);
    // isVisible() is true only when the ancestors are shown too, so the visibility check further
    // down needs the area on screen.
    area.show();
    {
        const bv::shell::ResultsArea::Rebuild rebuild(area);
        area.add_section("Predictions", "star.png");
        area.add_result_card("Game 1 BEST", {1, 2, 3, 4, 5, 6}, 84, "Supp", {7},
                             "Odds: any prize 1 in 16.83");
        area.add_insight_card("Run Signature", "Even spread.");
        area.add_insight_card("Game 1 Spotlight", "Hot numbers.");
    }
    auto* frame = named(area, "resultsFrame");
    // A QPointer turns null when its widget is deleted, so it can tell a reused card from a new
    // one in the same place.
    QPointer<QWidget> card = named(*frame, "bestResultCard");
    // The last insight card is "Game 1 Spotlight", the one that the second filling leaves out.
    QPointer<QWidget> spotlight = frame->findChildren<QWidget*>("insightCard").back();
    {
        const bv::shell::ResultsArea::Rebuild rebuild(area);
        area.add_section("Predictions", "star.png");
        area.add_result_card("Game 1", {8, 9, 10, 11, 12, 13}, 12);
        area.add_insight_card("Run Signature", "Odd spread.");
    }
    QCOMPARE(card_outline(area),
             (QStringList{"sectionHeading:Predictions", "resultCard:Game 1", "insightCard:Run Signature"}));
    // The card is the same object although its name went from "bestResultCard" to "resultCard", so
    // a change of name does not stop reuse.
    QVERIFY(card && card->isVisible());
    // No event loop has run since the scope closed, so the dropped card has to be deleted by then,
    // not merely scheduled for deletion.
    QVERIFY(!spotlight);
    QCOMPARE(named<bv::shell::ChipRow>(*card, "chipRow")->numbers(), (bv::Numbers{8, 9, 10, 11, 12, 13}));
    // The first filling gave this card a bonus and a note. Reuse must remove what the new content
    // lacks, leaving a single chip row.
    QVERIFY(!card->findChild<QLabel*>("bonusLabel"));
    QVERIFY(!card->findChild<QLabel*>("cardNote"));
    QCOMPARE(card->findChildren<bv::shell::ChipRow*>().size(), 1);
    // The score's band moved from high to low: the badge takes the low colour.
    auto* badge = named<QLabel>(*card, "scoreBadge");
    QCOMPARE(badge->text(), QString("Score 12%"));
    QCOMPARE(badge->palette().color(QPalette::WindowText), QColor(bv::shell::ResultCard::score_color(12)));
    QCOMPARE(named<QLabel>(area, "insightBody")->text(), QString("Odd spread."));
}

void PanelsTest::chart_tabs_draw_the_selected_tab_once_per_context() {
    // Not const, because the same object is assigned a new value further down to stand for new
    // data arriving.
    bv::AnalyticsContext context = bv::empty_analytics_context();
    bv::shell::ChartTabs tabs(nullptr, context);
    QVERIFY(tabs.chart_tab_frame("No Such Tab") == nullptr);
    // Without a name the current tab is drawn, which is "Overview" on fresh tabs.
    tabs.render_chart_tab();
    QCOMPARE(tabs.rendered_chart_tabs(), std::set<std::string>{"Overview"});
    auto* first = tabs.chart_tab_frame("Overview")->findChild<bv::shell::FigureCanvas*>();
    QVERIFY(first);
    // Drawing the same tab again for an unchanged context must not add a second canvas.
    tabs.render_chart_tab("Overview");
    QCOMPARE(tabs.chart_tab_frame("Overview")->findChildren<bv::shell::FigureCanvas*>().size(), 1);
    tabs.setCurrentIndex(5);
    // Waits with the event loop running, so the tab may be drawn a little after it is selected.
    // "Overview" stays in the set because the context is still the same.
    QTRY_COMPARE(tabs.rendered_chart_tabs(), (std::set<std::string>{"Overview", "Trend"}));
    context = bv::build_analytics_context({{1, 2, 3, 4, 5, 6}}, {1, 2, 3, 4, 5, 6}, {}, 45);
    tabs.context_changed();
    // The new context invalidates the earlier drawings, and only the selected tab is listed as
    // drawn afterwards. "Overview" has dropped out of the set although it was drawn before.
    QCOMPARE(tabs.rendered_chart_tabs(), std::set<std::string>{"Trend"});
}

void PanelsTest::live_data_session_requests_and_shows_records() {
    bv::shell::LiveDataSession live;
    // An entry that holds only a default record counts as no record, just like a game that is not
    // in the cache.
    live.live_game_cache["Oz Lotto"] = bv::OfficialGameData{};
    QVERIFY(live.cached_record("Oz Lotto") == nullptr);
    QVERIFY(live.cached_record("Powerball") == nullptr);
    auto record = bv::test::sample_official_record("Oz Lotto", "Oz Lotto $30 Million", {1, 2, 3});
    // With no game in the record itself, the snapshot has to take it from the second argument.
    record.game.clear();
    live.show_record(record, "Oz Lotto");
    QCOMPARE(live.snapshot.current_snapshot_game, std::string("Oz Lotto"));
    QCOMPARE(live.snapshot.current_latest_numbers, (bv::Numbers{1, 2, 3}));
    QVERIFY(live.current_official_snapshot.find("Headline: Oz Lotto $30 Million") == 0);

    // Request numbers rise by one, and only the newest counts as the latest, even when both are
    // for the same game. A caller can thus recognise a late answer to an earlier request.
    const int first = live.begin_request("Powerball");
    const int second = live.begin_request("Powerball");
    QCOMPARE(second, first + 1);
    QVERIFY(!live.is_latest_request(first));
    QVERIFY(live.is_latest_request(second));
    // Starting a request already switches the snapshot to the new game and empties it, so the Oz
    // Lotto headline and numbers are not left standing under Powerball.
    QCOMPARE(live.snapshot.current_snapshot_game, std::string("Powerball"));
    QVERIFY(live.snapshot.current_headline.empty());
    QVERIFY(live.snapshot.current_latest_numbers.empty());
    QCOMPARE(live.current_official_snapshot,
             std::string("Refreshing official public pages from The Lott..."));
}

// The order of the calls is the point of this test: a step asked for too early returns false, and
// one taken a second time does too.
void PanelsTest::startup_sequence_runs_each_step_once_in_order() {
    bv::shell::StartupSequence startup;
    QVERIFY(!startup.take_auto_run());
    QVERIFY(startup.begin("Oz Lotto"));
    // The first begin() wins. The refused call leaves the game name as it was.
    QVERIFY(!startup.begin("Powerball"));
    QCOMPARE(startup.state().game_name, std::string("Oz Lotto"));
    // Official data for a game other than the one begun is refused, and the automatic run stays
    // locked.
    QVERIFY(!startup.mark_official_ready("Powerball"));
    QVERIFY(!startup.take_auto_run());
    QVERIFY(startup.mark_official_ready("Oz Lotto"));
    QVERIFY(!startup.mark_official_ready("Oz Lotto"));
    QVERIFY(startup.take_auto_run());
    QVERIFY(!startup.take_auto_run());
    QVERIFY(startup.take_prefetch());
    QVERIFY(!startup.take_prefetch());
    startup.mark_auto_run_complete();
    // A completed automatic run is not enough to finish; the splash has to be complete as well.
    QVERIFY(!startup.ready_to_finish());
    startup.mark_splash_complete();
    QVERIFY(startup.ready_to_finish());
    QVERIFY(startup.finish());
    QVERIFY(!startup.finish());
    // Finishing also withdraws the ready state, so a later check cannot start the finish again.
    QVERIFY(!startup.ready_to_finish());
}

// The class is declared in a source file, so the moc output is included right after this line;
// without it the meta-object code would be missing at link time.
BV_SHELL_TEST_MAIN(PanelsTest)
#include "panels_test.moc"
