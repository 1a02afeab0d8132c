#include "shell/windows/help_window.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/text.h"
#include "shell/support/dashboard_text.h"
#include "shell/support/keyboard_shortcuts.h"
#include "shell/support/screen_fit.h"
#include "shell/support/theme.h"
#include "shell/support/ui_images.h"
#include "shell/support/widget_factories.h"
#include "shell/support/window_support.h"

namespace bv::shell {
namespace {

using Lines = std::vector<std::string>;

std::string or_text(const Numbers& numbers, const std::string& fallback) {
    return numbers.empty() ? fallback : format_numbers(numbers);
}

std::string number_text(int value) {
    return std::to_string(value);
}

Lines quick_start() {
    Lines lines = {
        "How To Use The Dashboard",
        "1. Choose a game and review the official The Lott panel on the right.",
        "2. Pick how many smart lines to build, then choose a system size and how many system games to "
        "include.",
        "3. Click Generate Picks to refresh the predictions, analytics tabs, and AI Draw DNA report cards.",
        "4. Use Save Current Run to push your current picks or checked line into My Line Vault.",
        "5. Open My Line Vault to review saved lines and the automatic live-result tracker.",
        "6. Use Check My Numbers to test your own line against history and the latest official result.",
        "7. Use Refresh when you want a fresh official-page snapshot.",
        "8. Use Open Play, Open Rules, and Open Results for the official public pages.",
        "9. Export Run CSV saves the current run exactly as displayed.",
        "",
        "Draw History",
        "- Draw History lists every stored draw of the game, sortable, with filters by date, number and draw "
        "number, and a summary of each number over the draws the filters keep.",
        "- Import History... merges the draws of a CSV file or another workbook into the game's workbook: "
        "new "
        "draws are added, stored ones kept, conflicting ones reported and never overwritten.",
        "- Fill Missing Draws asks the results service for the draws missing between the workbook's last "
        "draw "
        "and the latest official one and appends them in batches; Cancel keeps the batches already saved.",
        "",
        "Analytics Tabs",
        "- Overview: balance, spread, and current-run trend summaries.",
        "- Frequency: the historical count of each main number.",
        "- Hot / Cold: the strongest and weakest historical frequencies.",
        "- Heatmap: a draw-by-draw matrix of historical hits.",
        "- Overdue: numbers absent from the recent draw window.",
        "- Trend: recent draw movement over time.",
    };
    lines.push_back("");
    lines.push_back("Keyboard");
    for (const KeyboardShortcut& shortcut : MAIN_WINDOW_SHORTCUTS)
        lines.push_back("- " + std::string(shortcut.keys) + ": " + shortcut.what);
    lines.push_back("- Alt and a button's underlined letter: that sidebar button");
    lines.push_back("- Escape: closes the window in front");
    return lines;
}

Lines draw_guide(const HelpInputs& in) {
    auto sizes = get_system_game_options(in.game_name);
    if (!sizes.empty())
        sizes.erase(sizes.begin());
    Lines lines = {
        "How This Draw Works",
        "Selected game: " + in.game_name,
        "Local history workbook: " + in.data_file_name,
        "Main numbers per draw: " + number_text(in.rules.main) + " from 1 to " + number_text(in.rules.range),
        "System game sizes for this draw: " + join(sizes, ", ") + " balls",
        "System game counts per run: 2 to 20 (or 0 to disable systems)",
    };
    if (in.rules.has_powerball()) {
        lines.push_back("Bonus ball per draw: 1 Powerball from 1 to " +
                        number_text(*in.rules.powerball_range));
    } else if (in.rules.supp) {
        lines.push_back("Supplementary numbers per draw: " + number_text(*in.rules.supp) +
                        " from the same 1 to " + number_text(in.rules.range) + " pool");
    }
    if (!in.draw_schedule.empty())
        lines.push_back("Official schedule: " + in.draw_schedule);
    if (!in.winning_summary.empty())
        lines.push_back("Prize summary: " + in.winning_summary);
    if (!in.latest_numbers.empty())
        lines.push_back("Latest published numbers: " + format_numbers(in.latest_numbers));
    if (in.latest_merged)
        lines.push_back("Session history sync: latest official result merged into workbook history.");
    return lines;
}

Lines snapshot(const HelpInputs& in) {
    return {
        "Current Official Snapshot Reference",
        "Site time: " + (in.site_time.empty() ? std::string("Waiting for official site time")
                                              : format_timestamp(in.site_time)),
        in.official_snapshot.empty() ? std::string("Official detail is not available yet.")
                                     : in.official_snapshot,
    };
}

Lines analytics(const HelpInputs& in) {
    const Numbers overdue(in.overdue.begin(),
                          in.overdue.begin() + std::min<std::size_t>(8, in.overdue.size()));
    return {
        "Current Analytics Reference",
        in.analytics_snapshot,
        "",
        "What the analytics summary means",
        "- History numbers loaded: total main-ball entries read from the local workbook history.",
        "- Historical draws loaded: the number of past draw rows available for charting.",
        "- Hot: the most frequent historical numbers, currently " + or_text(in.hot, "unavailable") + ".",
        "- Cold: the least frequent historical numbers, currently " + or_text(in.cold, "unavailable") + ".",
        "- Overdue: numbers missing from the latest 12-draw window, currently " +
            or_text(overdue, "none from the current recent window") + ".",
        "- Current generated numbers: how many numbers appear across the picks and systems in the current "
        "run.",
    };
}

Lines draw_dna() {
    return {
        "AI Draw DNA",
        "- Run Signature: explains the overall character of the run, like balanced, momentum-leaning, or "
        "overdue-leaning.",
        "- Best Line Spotlight: breaks down the strongest line by score drivers, hot/cold support, overdue "
        "support, "
        "and latest-draw repeats.",
        "- Coverage & Diversity: shows how wide the run spreads, how much line overlap is carried, and how "
        "concentrated the pool is.",
        "- Export Run CSV now includes the Draw DNA report cards after the raw pick rows.",
    };
}

Lines line_vault(const HelpInputs& in) {
    Lines lines = {
        "My Line Vault",
        "- Save Current Run stores the current picks or checked line with an optional set name.",
        "- The vault auto-checks saved lines each time the app pulls a new official result for that game.",
        "- Saved lines for " + in.game_name + ": " + number_text(in.vault.total_saved_lines),
        "- Auto checks logged for " + in.game_name + ": " + number_text(in.vault.total_tracked_results),
    };
    if (in.vault.best_hit) {
        const auto& hit = *in.vault.best_hit;
        lines.push_back("- Best tracked hit so far: " + hit.saved_line_name + " -> " + hit.match_label +
                        " on draw " + draw_number_text(hit.draw_number) + ".");
    } else {
        lines.push_back("- Best tracked hit so far: save a line to start building your tracker history.");
    }
    return lines;
}

Lines access(const HelpInputs& in) {
    const auto& current = in.access.current_account;
    const std::string session = current ? current->display_name + " (" + current->email + ")"
                                        : std::string("Not signed in (no active session)");
    return {
        "Desktop Access",
        "- Workspace mode: " + (in.access.mode.empty() ? std::string("desktop-access") : in.access.mode),
        "- Current session: " + session,
        "- Accounts on this desktop: " + number_text(in.access.total_accounts),
        "- Owner accounts: " + number_text(in.access.owner_count),
        "- First launch now creates an owner account before the live dashboard opens.",
        "- Owner accounts can add members and sign the desktop app out without affecting the saved draw "
        "history.",
        "- This release keeps access local-first, but the account layer is structured so it can graduate "
        "into "
        "cloud SaaS later.",
    };
}

Lines about(const HelpInputs& in) {
    return {
        "Product & Release",
        "- Version: " + in.app_version,
        "- Platform: " + in.platform_label,
        "- Publisher: " + in.business_name,
        "- Runtime data folder: " + in.runtime_root.string(),
        "- Update status: " +
            (in.update_summary.empty() ? std::string("Updates not checked yet.") : in.update_summary),
        "- Backup Workspace creates a zip of local data, vault, access, and workbook files so the desktop "
        "can be "
        "moved or restored more safely.",
        "- Restore Backup imports one of those workspace zips back into the local runtime folder and creates "
        "a "
        "safety backup before it overwrites anything.",
        "- Check for Updates reads the local release feed so packaged builds can report whether a newer "
        "desktop "
        "bundle is available.",
        "- Windows installer scaffolding now lives under deployment/windows alongside the Linux and macOS "
        "release "
        "helpers.",
        "- Cross-platform packaging paths are now prepared for Windows, Ubuntu/Linux, and macOS.",
    };
}

Lines notes() {
    return {
        "Notes",
        "- Historical charting comes from the local Excel workbooks in the data folder.",
        "- The app now writes the latest official draw back into the local workbook when that draw is "
        "missing, so "
        "the files stay current across launches.",
        "- If a workbook write cannot happen, the app still layers the latest official result into the "
        "current "
        "session before analytics and pick generation run.",
        "- AI Draw DNA cards explain the run style, best line profile, and how much coverage and overlap the "
        "current "
        "run carries.",
        "- The main snapshot panel is trimmed for readability, and the fuller reference now lives here in "
        "Help & Draw "
        "Guide.",
    };
}

}  // namespace

std::vector<HelpSection> build_help_text(const HelpInputs& inputs) {
    const std::pair<const char*, Lines> sections[] = {
        {"Quick Start", quick_start()},
        {"Draw Guide", draw_guide(inputs)},
        {"Snapshot", snapshot(inputs)},
        {"Analytics", analytics(inputs)},
        {"Draw DNA", draw_dna()},
        {"Line Vault", line_vault(inputs)},
        {"Access", access(inputs)},
        {"About", about(inputs)},
        {"Notes", notes()},
    };
    std::vector<HelpSection> out;
    for (const auto& [title, lines] : sections)
        out.push_back({title, join(lines, "\n")});
    return out;
}

HelpWindow::HelpWindow(QWidget* owner, UiImageCache& images, const std::vector<HelpSection>& sections)
    : QWidget(owner), images_(images) {
    setObjectName("helpWindow");
    init_secondary_window(this, app_title() + " Help", 840, 780, 760, 700, true);
    close_on_escape(this);
    body_ = make_window_body(this);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);
    build_header();
    build_tabs();
    set_help_sections(sections);
    apply_window_icon();
    show();
    bring_to_front();
}

void HelpWindow::build_header() {
    auto* header = make_header_card(this);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(18, 12, 18, 14);
    layout->setSpacing(4);
    if (auto* logo = make_image_label(header, images_, "logo.png", 138))
        layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addWidget(make_text_label(header, app_title(), "helpTitleLabel", arial(22, true), TEXT_PRIMARY,
                                      {Wrap::None, 0, Qt::AlignCenter}));
    auto* subtitle = new QWidget(header);
    auto* row = new QHBoxLayout(subtitle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (auto* icon = make_image_label(subtitle, images_, "results.png", 24))
        row->addWidget(icon);
    row->addWidget(
        make_text_label(subtitle, "Help & Draw Guide", "helpSubtitleLabel", arial(17, true), TEXT_SOFT));
    layout->addWidget(subtitle, 0, Qt::AlignHCenter);
    static_cast<QVBoxLayout*>(body_->layout())->addWidget(header);
}

void HelpWindow::build_tabs() {
    tabview_ = new QTabWidget(this);
    style_tab_view(tabview_, "helpTabs");
    // Every tab stays in sight: behind scroll arrows "About" and "Notes" went unseen, so
    // the window keeps the width the nine tabs need.
    tabview_->tabBar()->setUsesScrollButtons(false);
    tabview_->tabBar()->setElideMode(Qt::ElideNone);
    static_cast<QVBoxLayout*>(layout())->addWidget(tabview_, 1);
}

void HelpWindow::set_help_sections(const std::vector<HelpSection>& sections) {
    while (tabview_->count() > 0) {
        QWidget* page = tabview_->widget(0);
        tabview_->removeTab(0);
        delete page;
    }
    for (const auto& section : sections) {
        auto* text = new QPlainTextEdit(tabview_);
        text->setObjectName("helpText");
        text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        text->setStyleSheet(
            themed("QPlainTextEdit#helpText { background: @ENTRY_BACKGROUND; color: @TEXT_PRIMARY;"
                   " border: 1px solid @ENTRY_BORDER; border-radius: 8px; padding: 8px; }"));
        text->setFont(arial(14));
        text->setPlainText(QString::fromStdString(section.body).trimmed());
        text->setReadOnly(true);
        tabview_->addTab(text, QString::fromStdString(section.title));
    }
    tabview_->setCurrentIndex(0);
}

void HelpWindow::bring_to_front() {
    bring_window_to_front(this);
}

void HelpWindow::apply_window_icon() {
    set_window_icon(this);
}

}  // namespace bv::shell
