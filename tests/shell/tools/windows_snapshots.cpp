// Renders the secondary windows to PNG files in the folder given on the command line
// (for looking at their layout and for the documentation).
#include <filesystem>
#include <iostream>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <QSpinBox>
#include "shell/support/theme.h"

#include "shell/windows/backtest_window.h"
#include "shell/windows/draw_history_window.h"
#include "support/official_records.h"
#include "vault/vault_manager.h"
#include "windows_test_support.h"

namespace {

void save(QWidget* window, const std::filesystem::path& file) {
    QTest::qWait(300);
    window->grab().save(QString::fromStdString(file.string()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: windows_snapshots OUTPUT_FOLDER\n";
        return 2;
    }
    QApplication application(argc, argv);
    bv::shell::apply_dark_theme(application);
    const std::filesystem::path out(argv[1]);
    std::filesystem::create_directories(out);
    bv::test::AppHarness h;
    h.sign_in_owner();
    bv::create_account("Morgan Lee", "morgan@example.com", "morgan-password", h.access_file());
    auto& app = h.start();
    app.live_data().live_game_cache["Saturday Lotto"] =
        bv::test::sample_official_record("Saturday Lotto", {}, {3, 11, 19, 27, 35, 42, 7, 30});
    app.apply_official_data(app.live_data().live_game_cache["Saturday Lotto"]);

    std::vector<bv::RunResult> run = {
        {"Line 1", "AI Pick", {3, 11, 19, 24, 35, 42}, "Supplementary", {7}, 84},
        {"Line 2", "AI Pick", {5, 12, 19, 27, 33, 40}, "", {}, 78}};
    bv::add_saved_lines("Saturday Lotto", run, h.vault_file(), "Weekend", "Draws every Saturday night",
                        {"Saturday"});
    auto record = app.live_data().live_game_cache["Saturday Lotto"];
    record.latest_result = bv::test::latest_result_of(bv::Json{{"draw_number", 4551},
                                                               {"draw_date", "2025-03-01"},
                                                               {"draw_display_name", "Saturday draw"},
                                                               {"main_numbers", {3, 11, 19, 27, 35, 42}},
                                                               {"secondary_numbers", {7, 30}}});
    const auto updates = bv::test::track_and_show(app, "Saturday Lotto", record);

    app.open_vault();
    app.refresh_vault_ui("Saturday Lotto", updates);
    save(app.vault_window(), out / "vault.png");
    app.vault_window()->findChild<QTabWidget*>("vaultTabs")->setCurrentIndex(1);
    save(app.vault_window(), out / "vault-route-board.png");

    app.open_help();
    app.help_window()->findChild<QTabWidget*>("helpTabs")->setCurrentIndex(1);
    save(app.help_window(), out / "help.png");

    app.open_account_access();
    save(app.account_window(), out / "account.png");

    app.open_number_check();
    QTest::keyClicks(app.check_window()->findChild<QLineEdit*>("mainNumbersEntry"), "3, 12, 18, 24, 31, 38");
    save(app.check_window(), out / "number-check.png");
    app.close_secondary_windows();

    app.open_draw_history();
    save(app.history_window(), out / "draw-history.png");
    app.close_secondary_windows();

    app.open_backtest();
    app.backtest_window()->findChild<QSpinBox*>("backtestDrawsEntry")->setValue(300);
    app.backtest_window()->findChild<QLineEdit*>("backtestSeedEntry")->setText("2027");
    app.backtest_window()->start();
    if (!QTest::qWaitFor([&app] { return !app.backtest_window()->running(); }, 120000))
        std::cerr << "the backtest did not end in time\n";
    save(app.backtest_window(), out / "backtest.png");
    app.close_secondary_windows();

    bv::sign_out(h.access_file());
    app.refresh_access_ui();
    app.show_access_gate();
    save(app.access_window(), out / "access-gate.png");
    std::filesystem::remove(h.access_file());
    app.access_window()->setAttribute(Qt::WA_DeleteOnClose, false);
    delete app.access_window();
    app.show_access_gate();
    save(app.access_window(), out / "access-gate-first-start.png");
    std::cout << "snapshots in " << out.string() << "\n";
    return 0;
}
