// The vault window and the vault actions of the main window.
#include <memory>

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include "common/file_lock.h"
#include "support/fake_clock.h"
#include "support/official_records.h"
#include "vault/vault_database.h"
#include "vault/vault_manager.h"
#include "windows_test_support.h"

using namespace bv::test;

namespace {

std::vector<bv::RunResult> run_of(int count) {
    std::vector<bv::RunResult> results;
    for (int i = 0; i < count; ++i) {
        results.push_back({"Line " + std::to_string(i + 1),
                           "AI Pick",
                           {1 + i, 10 + i, 20 + i, 30 + i, 35 + i, 40 + i},
                           "Supplementary",
                           {},
                           70 + i});
    }
    return results;
}

bv::OfficialGameData record_with_draw(const std::string& game, int draw_number, const bv::Numbers& main) {
    auto record = sample_official_record(game);
    record.latest_result = bv::test::latest_result_of(bv::Json{{"draw_number", draw_number},
                                                               {"draw_date", "2025-03-01"},
                                                               {"draw_display_name", "Saturday draw"},
                                                               {"main_numbers", main},
                                                               {"secondary_numbers", bv::Json::array()}});
    return record;
}

QStringList lane_texts(bv::shell::VaultWindow& window, const QString& lane) {
    for (auto* card : named(window, "trackerFrame")->findChildren<QWidget*>("boardCard")) {
        if (card->property("board_title").toString() == lane)
            return visible_label_texts(card);
    }
    return {};
}

}  // namespace

class VaultWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> h;
    std::unique_ptr<FakeClock> clock;

    bv::shell::App& app() { return *h->app; }

private slots:
    void init() {
        fail_on_unexpected_warnings();
        clock = std::make_unique<FakeClock>();  // 1 Mar 2025, 09:00 UTC: 20:00 in Sydney
        h = std::make_unique<AppHarness>();
        h->sign_in_owner();
        h->start();
    }
    void cleanup() {
        h.reset();
        clock.reset();
    }

    void saving_without_a_run_only_explains() {
        app().save_current_run_to_vault();
        QCOMPARE(h->dialogs->texts("info"),
                 QStringList{"Generate or check some numbers before saving to the vault."});
        QVERIFY(h->dialogs->prompts.empty());
    }

    void a_run_of_five_is_saved_under_the_proposed_name() {
        app().run_session().last_results = run_of(5);
        h->dialogs->text_answers = {QString("Saturday Lotto 01 Mar 20:00")};
        click(named<QPushButton>(app(), "saveRunButton"));
        QCOMPARE(h->dialogs->prompts.at(0).text, QString("Optional vault name for this saved set:"));
        QCOMPARE(h->dialogs->prompts.at(0).initial, QString("Saturday Lotto 01 Mar 20:00"));
        // The save runs on a worker: the window answers meanwhile.
        QTRY_COMPARE(h->dialogs->texts("info"), QStringList{"Saved 5 lines to My Line Vault."});
        const auto snapshot = bv::get_game_snapshot("Saturday Lotto", h->vault_file());
        QCOMPARE(snapshot.total_saved_lines, 5);
        QStringList names;
        for (const auto& line : snapshot.saved_lines)
            names << QString::fromStdString(line.line.name);
        names.sort();
        QCOMPARE(names.first(), QString("Saturday Lotto 01 Mar 20:00 - Line 1"));
        QCOMPARE(names.last(), QString("Saturday Lotto 01 Mar 20:00 - Line 5"));
        QVERIFY(named<QLabel>(app(), "vaultSummaryLabel")->text().startsWith("Saved lines: 5\n"));
    }

    void a_save_from_the_vault_window_asks_and_answers_over_it_not_the_main_window() {
        click(named<QPushButton>(app(), "lineVaultButton"));
        QWidget* vault = app().vault_window();
        app().run_session().last_results = run_of(1);
        h->dialogs->text_answers = {QString("Weekend")};
        click(named<QPushButton>(*vault, "vaultSaveButton"));
        QCOMPARE(h->dialogs->prompts.at(0).parent, vault);
        QTRY_COMPARE(h->dialogs->texts("info"), QStringList{"Saved 1 line to My Line Vault."});
    }

    // Another process holds the vault (here this test, through a lock of its own): the
    // window keeps answering while the save waits on its worker, tells whom it waits for,
    // then says why it gave up.
    void a_save_held_up_by_another_process_never_freezes_the_window() {
        app().run_session().last_results = run_of(2);
        h->dialogs->text_answers = {QString("Held")};
        bv::test::ScopedEnv bound("BALLVANE_LOCK_WAIT_MS", "2500");
        auto holder = std::make_unique<bv::DocumentLock>(bv::vault_database_path(h->vault_file()));
        app().save_current_run_to_vault();
        // A save that waited on this thread would return only once it had given up and said so.
        QVERIFY(h->dialogs->texts("error").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(
            app().statusBar()->currentMessage().startsWith("waiting for another Ballvane process (pid "),
            10000);
        QTRY_COMPARE_WITH_TIMEOUT(h->dialogs->texts("error").size(), 1, 10000);
        QVERIFY2(h->dialogs->texts("error").front().startsWith(
                     "Gave up after 2500 ms waiting for another Ballvane process (pid "),
                 qPrintable(h->dialogs->texts("error").front()));
        QVERIFY(h->dialogs->texts("info").isEmpty());
        holder.reset();
        QCOMPARE(bv::get_game_snapshot("Saturday Lotto", h->vault_file()).total_saved_lines, 0);
    }

    void an_emptied_name_names_lines_by_title_and_time() {
        app().run_session().last_results = run_of(1);
        h->dialogs->text_answers = {QString("   ")};
        app().save_current_run_to_vault();
        QTRY_COMPARE(h->dialogs->texts("info").size(), 1);
        const auto snapshot = bv::get_game_snapshot("Saturday Lotto", h->vault_file());
        QCOMPARE(snapshot.saved_lines.at(0).line.name.substr(0, 9), std::string("Line 1 | "));
    }

    void cancelling_the_name_saves_nothing() {
        app().run_session().last_results = run_of(2);
        h->dialogs->text_answers = {std::nullopt};
        app().save_current_run_to_vault();
        QCOMPARE(bv::get_game_snapshot("Saturday Lotto", h->vault_file()).total_saved_lines, 0);
        QVERIFY(h->dialogs->shown.empty());
    }

    void the_window_shows_saved_lines_and_empty_lanes_before_any_check() {
        app().run_session().last_results = run_of(2);
        h->dialogs->text_answers = {QString("Weekend")};
        app().save_current_run_to_vault();
        QTRY_COMPARE(h->dialogs->texts("info").size(), 1);
        click(named<QPushButton>(app(), "lineVaultButton"));
        auto& window = *app().vault_window();
        QCOMPARE(window.windowTitle(), QString("Ballvane AI Pro My Line Vault"));
        QCOMPARE(window.size(), QSize(920, 780));
        QCOMPARE(named<QLabel>(window, "vaultTitleLabel")->text(), QString("My Line Vault: Saturday Lotto"));
        QCOMPARE(named<QTabWidget>(window, "vaultTabs")->tabText(0), QString("Saved Lines"));
        QCOMPARE(named<QTabWidget>(window, "vaultTabs")->tabText(1), QString("Route Board"));
        QCOMPARE(named(window, "savedLinesFrame")->findChildren<QWidget*>("savedLineCard").size(), 2);
        QVERIFY(named<QLabel>(window, "vaultSummaryLabel")
                    ->text()
                    .contains("Latest live sync: nothing tracked yet for this game."));
        QCOMPARE(lane_texts(window, "Live Route Updates"),
                 (QStringList{"Live Route Updates",
                              "New live checks will land here after the next official sync."}));
        QVERIFY(lane_texts(window, "Hit Watch")
                    .contains("No 3+ main hits or Powerball highlights have been logged yet."));
        QVERIFY(
            lane_texts(window, "Recent Checkpoints")
                .contains(
                    "Tracked results will appear here once saved lines start cycling through live draws."));
        const auto snapshot_texts = lane_texts(window, "Route Board Snapshot");
        QVERIFY(snapshot_texts.contains("Saved 2"));
        QVERIFY(snapshot_texts.contains("Checks 0"));
    }

    void a_tracking_of_the_selected_game_lands_in_live_route_updates() {
        app().run_session().last_results = run_of(1);
        h->dialogs->text_answers = {QString("Weekend")};
        app().save_current_run_to_vault();
        QTRY_COMPARE(h->dialogs->texts("info").size(), 1);
        app().open_vault();
        auto& window = *app().vault_window();
        const auto updates = track_and_show(app(), "Saturday Lotto",
                                            record_with_draw("Saturday Lotto", 4500, {1, 10, 20, 2, 3, 4}));
        QCOMPARE(updates.size(), std::size_t{1});
        QTRY_VERIFY(lane_texts(window, "Live Route Updates").contains("Weekend"));
        QVERIFY(named<QLabel>(app(), "vaultSummaryLabel")
                    ->text()
                    .contains("Latest live sync: Weekend -> 3/6 main (Draw 4500)"));
        QVERIFY(lane_texts(window, "Hit Watch").contains("Weekend"));

        click(buttons_with_text(&window, "Refresh Vault").front());
        QVERIFY(lane_texts(window, "Live Route Updates")
                    .contains("New live checks will land here after the next official sync."));
        QVERIFY(lane_texts(window, "Recent Checkpoints").contains("Weekend"));
    }

    void a_tracking_of_another_game_redraws_nothing() {
        app().open_vault();
        auto& window = *app().vault_window();
        const QString before = named<QLabel>(app(), "vaultSummaryLabel")->text();
        bv::add_saved_lines("Oz Lotto", run_of(1), h->vault_file(), "Oz");
        track_and_show(app(), "Oz Lotto", record_with_draw("Oz Lotto", 1600, {1, 10, 20, 30, 35, 40, 2}));
        QCOMPARE(bv::get_game_snapshot("Oz Lotto", h->vault_file()).total_tracked_results, 1);
        QCOMPARE(named<QLabel>(app(), "vaultSummaryLabel")->text(), before);
        QCOMPARE(named<QLabel>(window, "vaultTitleLabel")->text(), QString("My Line Vault: Saturday Lotto"));
    }

    void an_error_record_tracks_nothing_and_still_refreshes_the_card() {
        bv::add_saved_lines("Saturday Lotto", run_of(1), h->vault_file(), "Quiet");
        bv::OfficialGameData error_record =
            bv::test::official_record_of({{"game", "Saturday Lotto"}, {"status", "error"}});
        QVERIFY(track_and_show(app(), "Saturday Lotto", error_record).empty());
        QVERIFY(named<QLabel>(app(), "vaultSummaryLabel")->text().startsWith("Saved lines: 1\n"));
    }

    void changing_the_game_switches_the_open_window() {
        bv::add_saved_lines("Powerball", run_of(1), h->vault_file(), "PB set");
        app().open_vault();
        choose_option(named<QComboBox>(app(), "gameMenu"), "Powerball");
        auto& window = *app().vault_window();
        QCOMPARE(named<QLabel>(window, "vaultTitleLabel")->text(), QString("My Line Vault: Powerball"));
        QTRY_COMPARE(named(window, "savedLinesFrame")->findChildren<QWidget*>("savedLineCard").size(), 1);
    }

    void deleting_a_line_removes_its_card_and_checks() {
        bv::add_saved_lines("Saturday Lotto", run_of(2), h->vault_file(), "Pair");
        track_and_show(app(), "Saturday Lotto", record_with_draw("Saturday Lotto", 4500, {1, 2, 3, 4, 5, 6}));
        app().open_vault();
        auto& window = *app().vault_window();
        h->dialogs->yes_answers = {false, true};
        click(buttons_with_text(&window, "Delete").front());
        QCOMPARE(bv::get_game_snapshot("Saturday Lotto", h->vault_file()).total_saved_lines, 2);
        click(buttons_with_text(&window, "Delete").front());
        QCOMPARE(h->dialogs->texts("question").back(),
                 QString("Remove this saved line and its tracked history?"));
        QTRY_COMPARE(named(window, "savedLinesFrame")->findChildren<QWidget*>("savedLineCard").size(), 1);
        const auto snapshot = bv::get_game_snapshot("Saturday Lotto", h->vault_file());
        QCOMPARE(snapshot.total_saved_lines, 1);
        QCOMPARE(snapshot.total_tracked_results, 1);
        QCOMPARE(named(window, "savedLinesFrame")->findChildren<QWidget*>("savedLineCard").size(), 1);
        QVERIFY(lane_texts(window, "Route Board Snapshot").contains("Checks 1"));
    }

    // Every check shows what it won after its own line: the card and window summaries, the
    // saved line's card and each lane, Hit Watch included; a record without the division's
    // dividend names the division alone.
    void each_check_shows_its_division_and_prize() {
        bv::add_saved_lines("Saturday Lotto", run_of(2), h->vault_file(), "Pair");
        app().open_vault();
        auto& window = *app().vault_window();
        auto record = record_with_draw("Saturday Lotto", 4500, {1, 10, 20, 2, 3, 4});
        record.latest_result->dividends = {{6, 40000, 15.5}};
        QCOMPARE(track_and_show(app(), "Saturday Lotto", record).size(), std::size_t{2});

        // Line 1 holds 1, 10 and 20 of the draw: three winning numbers, Division 6 since draw 4093.
        const QString summary = named<QLabel>(app(), "vaultSummaryLabel")->text();
        QVERIFY2(summary.endsWith("\nLatest division: Pair - Line 1 -> Division 6 - $15.50 (Draw 4500)") ||
                     summary.endsWith("\nLatest division: Pair - Line 2 -> No prize division (Draw 4500)"),
                 qPrintable(summary));
        QCOMPARE(summary.count('\n'), 5);
        QCOMPARE(named<QLabel>(window, "vaultSummaryLabel")->text(), summary);
        QVERIFY(lane_texts(window, "Hit Watch").contains("3/6 main on draw 4500\nDivision 6 - $15.50"));
        QVERIFY(
            lane_texts(window, "Live Route Updates").contains("3/6 main on draw 4500\nDivision 6 - $15.50"));
        QVERIFY(
            lane_texts(window, "Live Route Updates").contains("1/6 main on draw 4500\nNo prize division"));
        const QString details = visible_label_texts(named(window, "savedLinesFrame")).join("\n");
        QVERIFY2(
            details.contains("Best tracked hit: 3/6 main on draw 4500\nLatest live division: Division 6 - "
                             "$15.50\nBest tracked division: Division 6 - $15.50"),
            qPrintable(details));

        auto plain = record_with_draw("Saturday Lotto", 4502, {1, 10, 20, 30, 5, 6});
        track_and_show(app(), "Saturday Lotto", plain);
        QVERIFY(lane_texts(window, "Live Route Updates")
                    .contains("4/6 main on draw 4502\nDivision 4 - prize not published"));
    }

    void opening_twice_keeps_one_window() {
        app().open_vault();
        QPointer<bv::shell::VaultWindow> first = app().vault_window();
        click(named<QPushButton>(app(), "vaultOpenButton"));
        QCOMPARE(app().vault_window(), first.data());
        QCOMPARE(app().findChildren<bv::shell::VaultWindow*>().size(), 1);
        QVERIFY(first->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
};

QTEST_MAIN(VaultWindowTest)
#include "vault_window_test.moc"
