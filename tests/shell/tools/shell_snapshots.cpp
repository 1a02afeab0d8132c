// Renders the main window after a run, once per chart tab, at the default and the
// smallest window size and maximised on a 1920x1080 screen,
// to PNG files in the folder given on the command line (for looking at the layout).
#include <filesystem>
#include <iostream>

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>

#include "common/clock.h"
#include "shell/app/app.h"
#include "shell/panels/chart_tabs.h"
#include "shell/support/theme.h"
#include "shell_test_support.h"

using bv::test::named;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: shell_snapshots OUTPUT_FOLDER\n";
        return 2;
    }
    QApplication application(argc, argv);
    bv::shell::apply_dark_theme(application);
    const std::filesystem::path out(argv[1]);
    std::filesystem::create_directories(out);
    bv::test::ShellWorkspace workspace;
    bv::test::InstantFetch fetch;
    auto app = bv::test::make_test_app(std::make_shared<bv::test::FakeDialogs>(), fetch.function());
    app->live_data().live_game_cache["Saturday Lotto"] =
        bv::test::sample_official_record("Saturday Lotto", {}, {3, 11, 19, 27, 35, 42, 7, 30});
    app->apply_official_data(app->live_data().live_game_cache["Saturday Lotto"]);
    for (auto [width, height] : {std::pair{1340, 820}, std::pair{1180, 720}, std::pair{1920, 1080}}) {
        app->resize(width, height);
        app->show();
        QTest::qWait(50);
        app->run();
        for (int tab = 0; tab < named<bv::shell::ChartTabs>(*app, "chartTabs")->count(); ++tab) {
            named<bv::shell::ChartTabs>(*app, "chartTabs")->setCurrentIndex(tab);
            QTest::qWait(300);
            const auto name =
                named<bv::shell::ChartTabs>(*app, "chartTabs")->tabText(tab).replace('/', '-').toStdString();
            const auto file =
                out / (std::to_string(width) + "x" + std::to_string(height) + "-" + name + ".png");
            app->grab().save(QString::fromStdString(file.string()));
        }
        named<bv::shell::ChartTabs>(*app, "chartTabs")->setCurrentIndex(0);
        QTest::qWait(200);
    }
    // Offline: the failed fetch as the panel tells it, after a run of another game.
    const bv::OfficialGameData offline = bv::test::offline_official_record(
        "Powerball",
        "play page failed: Could not resolve host: www.thelott.com; latest results failed: "
        "Could not resolve host: api.thelott.com");
    app->live_data().live_game_cache["Powerball"] = offline;
    app->live_data().record_background_answer("Powerball", offline, bv::local_iso_timestamp());
    bv::test::choose_option(named<QComboBox>(*app, "gameMenu"), "Powerball");
    for (auto [width, height] : {std::pair{1180, 720}, std::pair{1920, 1080}}) {
        app->resize(width, height);
        QTest::qWait(200);
        app->grab().save(QString::fromStdString(
            (out / (std::to_string(width) + "x" + std::to_string(height) + "-offline-switched.png"))
                .string()));
    }
    std::cout << "snapshots in " << out.string() << "\n";
    return 0;
}
