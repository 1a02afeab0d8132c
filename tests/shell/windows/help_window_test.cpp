// The help guide's texts from live state, and the one help window.
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "windows_test_support.h"

using namespace bv::test;

namespace {

QString section(const std::vector<bv::shell::HelpSection>& sections, const std::string& title) {
    for (const auto& s : sections) {
        if (s.title == title)
            return QString::fromStdString(s.body);
    }
    return {};
}

}  // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> h;

    bv::shell::App& app() { return *h->app; }

private slots:
    void init() {
        fail_on_unexpected_warnings();
        h = std::make_unique<AppHarness>();
    }
    void cleanup() { h.reset(); }

    void nine_sections_in_order() {
        h->start();
        QStringList titles;
        for (const auto& s : app().build_help_text())
            titles << QString::fromStdString(s.title);
        QCOMPARE(titles, (QStringList{"Quick Start", "Draw Guide", "Snapshot", "Analytics", "Draw DNA",
                                      "Line Vault", "Access", "About", "Notes"}));
    }

    void powerball_guide_names_the_powerball_and_sizes_8_to_18() {
        h->start();
        choose_option(named<QComboBox>(app(), "gameMenu"), "Powerball");
        const QString guide = section(app().build_help_text(), "Draw Guide");
        QVERIFY(
            guide.contains("Selected game: Powerball\nLocal history workbook: Powerball.xlsx\n"
                           "Main numbers per draw: 7 from 1 to 35\n"));
        QVERIFY(guide.contains(
            "System game sizes for this draw: 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 balls"));
        QVERIFY(guide.contains("Bonus ball per draw: 1 Powerball from 1 to 20"));
        QVERIFY(!guide.contains("Supplementary"));
    }

    void oz_lotto_guide_names_three_supplementaries_and_sizes_from_7() {
        h->start();
        choose_option(named<QComboBox>(app(), "gameMenu"), "Oz Lotto");
        const QString guide = section(app().build_help_text(), "Draw Guide");
        QVERIFY(guide.contains("System game sizes for this draw: 7, 8, 9,"));
        QVERIFY(guide.contains("Supplementary numbers per draw: 3 from the same 1 to 47 pool"));
    }

    void before_live_data_the_guide_has_no_official_lines_and_the_snapshot_waits() {
        h->start();
        const auto sections = app().build_help_text();
        const QString guide = section(sections, "Draw Guide");
        for (const char* absent :
             {"Official schedule:", "Prize summary:", "Latest published numbers:", "Session history sync:"}) {
            QVERIFY2(!guide.contains(absent), absent);
        }
        QVERIFY(section(sections, "Snapshot").contains("Site time: Waiting for official site time"));
        QVERIFY(section(sections, "Access").contains("- Current session: Not signed in (no active session)"));
        QVERIFY(section(sections, "About").contains("- Update status: Updates not checked yet."));
    }

    void cached_live_data_adds_its_lines() {
        h->sign_in_owner();
        h->start();
        app().live_data().live_game_cache["Saturday Lotto"] =
            sample_official_record("Saturday Lotto", {}, {3, 11, 19, 27, 35, 42, 7, 30});
        const auto sections = app().build_help_text();
        const QString guide = section(sections, "Draw Guide");
        QVERIFY(guide.contains("Official schedule: Draws every Saturday night"));
        QVERIFY(guide.contains("Prize summary: Match all six main numbers"));
        QVERIFY(guide.contains("Latest published numbers: 03 11 19 27 35 42 07 30"));
        // The site's clock reads as the snapshot card writes it, not as stored.
        app().live_data().snapshot.current_site_time = "2026-03-10 08:30:00";
        QVERIFY(section(app().build_help_text(), "Snapshot").contains("Site time: 10 Mar 2026 08:30 AM"));
        QVERIFY(section(sections, "Access").contains("- Current session: Riley Stone (riley@example.com)"));
        QVERIFY(section(sections, "Access").contains("- Owner accounts: 1"));
    }

    void opening_twice_keeps_one_window_on_the_first_tab_with_fresh_texts() {
        h->start();
        click(named<QPushButton>(app(), "helpButton"));
        QPointer<bv::shell::HelpWindow> window = app().help_window();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("Ballvane AI Pro Help"));
        auto* tabs = named<QTabWidget>(*window, "helpTabs");
        QCOMPARE(tabs->count(), 9);
        // At its narrowest the window still shows every tab whole, with no scroll arrows.
        window->resize(window->minimumSizeHint().expandedTo(window->minimumSize()));
        window->grab();
        const QTabBar* bar = tabs->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(bar->tabText(i)));
        QVERIFY(window->minimumSize().width() >= 760);
        tabs->setCurrentIndex(7);
        app().set_update_summary("Up to date on v9.9.9");
        click(named<QPushButton>(app(), "helpButton"));
        QCOMPARE(app().help_window(), window.data());
        QCOMPARE(app().findChildren<bv::shell::HelpWindow*>().size(), 1);
        QCOMPARE(tabs->currentIndex(), 0);
        auto* about = qobject_cast<QPlainTextEdit*>(tabs->widget(7));
        QVERIFY(about && about->isReadOnly());
        QVERIFY(about->toPlainText().contains("- Update status: Up to date on v9.9.9"));
    }
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
