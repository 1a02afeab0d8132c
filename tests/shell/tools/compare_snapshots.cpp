// Renders every window in fixed states (seeded runs, a fixed clock) to PNG files, so two
// builds' renders can be compared pixel by pixel.
#include <filesystem>
#include <iostream>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "common/clock.h"
#include "common/random.h"
#include "shell/support/theme.h"
#include "shell/windows/backtest_window.h"
#include "shell/windows/draw_history_window.h"
#include "support/official_records.h"
#include "vault/vault_manager.h"
#include "windows_test_support.h"

namespace {

struct FixedClock : bv::Clock {
    bv::TimePoint now() const override { return bv::TimePoint(std::chrono::seconds(1772000000)); }
};

std::filesystem::path out;

void save(QWidget* window, const std::string& name) {
    window->resize(1180, 720);
    QTest::qWait(300);
    window->grab().save(QString::fromStdString((out / (name + ".png")).string()));
}

// The whole of a scrolled column, the part below the fold too.
void save_whole(QWidget* window, const char* body_name, const std::string& name) {
    auto* body = window->findChild<QWidget*>(body_name);
    body->grab().save(QString::fromStdString((out / (name + ".png")).string()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    QApplication application(argc, argv);
    bv::shell::apply_dark_theme(application);
    FixedClock clock;
    bv::set_clock(&clock);
    out = argv[1];
    std::filesystem::create_directories(out);
    bv::test::AppHarness h;
    h.sign_in_owner();
    bv::create_account("Morgan Lee", "morgan@example.com", "morgan-password", h.access_file());
    auto& app = h.start();
    app.show();
    save(&app, "main-initial");
    auto record = bv::test::sample_official_record("Saturday Lotto", {}, {3, 11, 19, 27, 35, 42, 7, 30});
    app.live_data().live_game_cache["Saturday Lotto"] = record;
    app.apply_official_data(record);
    save(&app, "main-snapshot");
    bv::random_engine().seed(42);
    app.run();
    auto* tabs = app.findChild<QTabWidget*>("chartTabs");
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        save(&app, "main-run-tab" + std::to_string(tab));
    }
    tabs->setCurrentIndex(0);
    save_whole(&app, "sidebarBody", "main-run-sidebar");
    save_whole(&app, "snapshotBody", "main-run-snapshot");
    save_whole(&app, "resultsFrame", "main-run-results");

    record.latest_result = bv::test::latest_result_of(bv::Json{{"draw_number", 4551},
                                                               {"draw_date", "2025-03-01"},
                                                               {"draw_display_name", "Saturday draw"},
                                                               {"main_numbers", {3, 11, 19, 27, 35, 42}},
                                                               {"secondary_numbers", {7, 30}}});
    std::vector<bv::RunResult> run = {
        {"Line 1", "AI Pick", {3, 11, 19, 24, 35, 42}, "Supplementary", {7}, 84},
        {"Line 2", "AI Pick", {5, 12, 19, 27, 33, 40}, "", {}, 78}};
    bv::add_saved_lines("Saturday Lotto", run, h.vault_file(), "Weekend", "Draws every Saturday night",
                        {"Saturday"});
    const auto updates = bv::test::track_and_show(app, "Saturday Lotto", record);
    save(&app, "main-vault-tracked");
    save_whole(&app, "resultsFrame", "main-vault-tracked-results");
    app.open_vault();
    app.refresh_vault_ui("Saturday Lotto", updates);
    save(app.vault_window(), "vault");
    app.vault_window()->findChild<QTabWidget*>("vaultTabs")->setCurrentIndex(1);
    save(app.vault_window(), "vault-route-board");
    app.open_help();
    auto* help_tabs = app.help_window()->findChild<QTabWidget*>("helpTabs");
    for (int tab = 0; tab < help_tabs->count(); ++tab) {
        help_tabs->setCurrentIndex(tab);
        save(app.help_window(), "help-tab" + std::to_string(tab));
    }
    app.open_account_access();
    save(app.account_window(), "account");
    app.open_number_check();
    QTest::keyClicks(app.check_window()->findChild<QLineEdit*>("mainNumbersEntry"), "3, 12, 18, 24, 31, 38");
    save(app.check_window(), "number-check");
    app.close_secondary_windows();
    bv::random_engine().seed(7);
    app.run_number_check("Saturday Lotto", "3, 12, 18, 24, 31, 38", "");
    // The check is made on a worker.
    if (!QTest::qWaitFor([&] { return !app.run_session().last_results.empty(); }))
        return 1;
    save(&app, "main-number-check");
    app.open_draw_history();
    save(app.history_window(), "draw-history");
    app.close_secondary_windows();
    app.open_backtest();
    app.backtest_window()->findChild<QSpinBox*>("backtestDrawsEntry")->setValue(300);
    app.backtest_window()->findChild<QLineEdit*>("backtestSeedEntry")->setText("2027");
    app.backtest_window()->start();
    if (!QTest::qWaitFor([&app] { return !app.backtest_window()->running(); }, 120000))
        std::cerr << "the backtest did not end in time\n";
    save(app.backtest_window(), "backtest");
    app.close_secondary_windows();

    // A failed fetch of another game while the run's results stay on show.
    const bv::OfficialGameData offline = bv::test::offline_official_record(
        "Powerball", "play page failed: Could not resolve host: www.thelott.com");
    app.live_data().live_game_cache["Powerball"] = offline;
    app.live_data().record_background_answer("Powerball", offline, bv::local_iso_timestamp());
    bv::test::choose_option(app.findChild<QComboBox*>("gameMenu"), "Powerball");
    save(&app, "main-offline-switched");

    bv::shell::SplashScreen splash(&app, app.ui_images, 1800);
    splash.set_status("Live data ready. Opening dashboard...");
    QTest::qWait(100);
    splash.grab().save(QString::fromStdString((out / "splash.png").string()));

    bv::sign_out(h.access_file());
    app.refresh_access_ui();
    save(&app, "main-signed-out");
    app.show_access_gate();
    save(app.access_window(), "access-gate");
    std::filesystem::remove(h.access_file());
    app.access_window()->setAttribute(Qt::WA_DeleteOnClose, false);
    delete app.access_window();
    app.show_access_gate();
    save(app.access_window(), "access-gate-first-start");
    bv::set_clock(nullptr);
    std::cout << "snapshots in " << out.string() << "\n";
    return 0;
}
