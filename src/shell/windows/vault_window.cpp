#include "shell/windows/vault_window.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/game_rules.h"
#include "shell/support/dashboard_text.h"
#include "shell/support/screen_fit.h"
#include "shell/support/theme.h"
#include "shell/support/ui_images.h"
#include "shell/support/widget_factories.h"
#include "shell/support/window_support.h"
#include "vault/tracked_divisions.h"

namespace bv::shell {
namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// "{match_label} on draw {draw_number}"
std::string check_text(const TrackedResult& check) {
    return check.match_label + " on draw " + draw_number_text(check.draw_number);
}

QVBoxLayout* column_of(QWidget* frame) {
    return static_cast<QVBoxLayout*>(frame->layout());
}

// A tab's content sits above the stretch that keeps it at the top.
void add_to_column(QWidget* frame, QWidget* widget) {
    auto* layout = column_of(frame);
    layout->insertWidget(layout->count() - 1, widget);
}

void reset_column(QWidget* frame) {
    clear_layout(column_of(frame));
    column_of(frame)->addStretch(1);
}

}  // namespace

VaultWindow::VaultWindow(QWidget* owner, UiImageCache& images, const std::string& game_name)
    : QWidget(owner), images_(images), game_name_(game_name) {
    setObjectName("vaultWindow");
    init_secondary_window(this, app_title() + " My Line Vault", 920, 780, 820, 700, true);
    close_on_escape(this);
    body_ = make_window_body(this);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);
    build_header();
    summary_label_ = make_text_label(this, "Loading vault summary...", "vaultSummaryLabel", arial(13),
                                     TEXT_PRIMARY, {Wrap::AtMost, 820});
    layout->addWidget(summary_label_);
    build_tabs();
    apply_window_icon();
    show();
    bring_to_front();
}

void VaultWindow::build_header() {
    auto* header = make_header_card(this);
    auto* save = make_button(header, "Save Current Run", "vaultSaveButton",
                             {.face = ACCENT_GOLD,
                              .hover = ACCENT_GOLD_HOVER,
                              .text_colour = TEXT_ON_ACCENT,
                              .height = 40,
                              .radius = 14,
                              .font_size = 14});
    set_button_icon(save, images_, "export.png");
    auto* refresh = make_button(header, "Refresh Vault", "vaultRefreshButton",
                                {.height = 40, .radius = 14, .font_size = 14});
    set_button_icon(refresh, images_, "chart.png");
    title_label_ = make_text_label(header, q("My Line Vault: " + game_name_), "vaultTitleLabel",
                                   arial(22, true), TEXT_PRIMARY, {Wrap::None, 0, Qt::AlignCenter});
    fill_logo_header(header, images_, title_label_,
                     "Save your strongest sets and let the app auto-check them against every new "
                     "official result.",
                     "vaultIntro", {save, refresh});
    connect(save, &QPushButton::clicked, this, &VaultWindow::save_run_requested);
    connect(refresh, &QPushButton::clicked, this, &VaultWindow::refresh_requested);
    column_of(body_)->addWidget(header);
}

void VaultWindow::build_tabs() {
    tabview_ = new QTabWidget(this);
    style_tab_view(tabview_, "vaultTabs");
    auto add_tab = [this](const QString& name, const QString& object_name) {
        auto* scroll = make_scroll_area(tabview_, object_name, object_name + "Body", {.radius = 10});
        make_card_column(scroll->widget());
        tabview_->addTab(scroll, name);
        return scroll->widget();
    };
    saved_lines_frame_ = add_tab("Saved Lines", "savedLinesFrame");
    tracker_frame_ = add_tab("Route Board", "trackerFrame");
    column_of(body_)->addWidget(tabview_, 1);
}

void VaultWindow::set_vault_data(const std::string& game_name, const VaultSnapshot& snapshot,
                                 const std::string& summary_text,
                                 const std::vector<TrackedResult>& recent_updates) {
    game_name_ = game_name;
    title_label_->setText(q("My Line Vault: " + game_name));
    summary_label_->setText(q(summary_text));
    reset_column(saved_lines_frame_);
    if (snapshot.saved_lines.empty()) {
        add_to_column(
            saved_lines_frame_,
            make_text_label(saved_lines_frame_,
                            "No saved lines yet. Save your current run and the app will auto-check it on "
                            "each live refresh.",
                            "noSavedLinesLabel", arial(13), TEXT_MUTED, {Wrap::AtMost, 760}));
    }
    for (const auto& line : snapshot.saved_lines)
        add_to_column(saved_lines_frame_, build_saved_line_card(line));
    render_route_board(snapshot, recent_updates);
}

QWidget* VaultWindow::build_saved_line_card(const SavedLineSummary& summary) {
    const SavedLine& line = summary.line;
    auto* card = make_card(saved_lines_frame_, "savedLineCard", CARD_BACKGROUND, 14, CARD_BORDER_ALT);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    auto* title_row = new QHBoxLayout;
    title_row->addWidget(make_text_label(card, q(line.name), "savedLineTitle", arial(16, true), TEXT_PRIMARY),
                         1);
    auto* remove =
        make_button(card, "Delete", "deleteLineButton",
                    {.face = BUTTON_DANGER, .hover = BUTTON_DANGER_HOVER, .height = 32, .radius = 10});
    remove->setFixedWidth(90);
    const std::string id = line.id;
    remove->setProperty("saved_line_id", q(id));
    connect(remove, &QPushButton::clicked, this, [this, id] { emit delete_line_requested(id); });
    title_row->addWidget(remove);
    layout->addLayout(title_row);

    QStringList lines;
    lines << q("Numbers: " + format_numbers(line.numbers));
    lines << q("Saved: " + format_timestamp(line.created_at));
    lines << q("Source: " + (line.result_type.empty() ? std::string("Saved Line") : line.result_type));
    lines << q("Auto checks logged: " + std::to_string(summary.checks_count));
    if (!line.draw_schedule.empty())
        lines << q("Draw schedule: " + line.draw_schedule);
    if (!line.bonus_numbers.empty()) {
        const std::string& label = line.bonus_label;
        lines << q((label.empty() ? std::string("Bonus") : label) + ": " +
                   format_numbers(line.bonus_numbers));
    }
    if (summary.latest_result)
        lines << q("Latest live check: " + check_text(*summary.latest_result));
    if (summary.best_result)
        lines << q("Best tracked hit: " + check_text(*summary.best_result));
    if (summary.latest_result) {
        if (const auto won = tracked_division_text(*summary.latest_result); !won.empty())
            lines << q("Latest live division: " + won);
    }
    if (summary.best_result) {
        if (const auto won = tracked_division_text(*summary.best_result); !won.empty())
            lines << q("Best tracked division: " + won);
    }
    layout->addWidget(make_text_label(card, lines.join("\n"), "savedLineDetail", arial(13), TEXT_SOFT,
                                      {Wrap::AtMost, 760}));
    return card;
}

QLabel* VaultWindow::add_fact_pill(QWidget* parent, const QString& text, const QString& fill,
                                   const QString& text_colour) {
    auto* pill = new QLabel(text, parent);
    pill->setTextFormat(Qt::PlainText);
    pill->setObjectName("factPill");
    pill->setStyleSheet(label_css(fill, text_colour, 11, 12, true, "5px 10px"));
    if (parent->layout())
        parent->layout()->addWidget(pill);
    return pill;
}

QWidget* VaultWindow::build_board_card(QWidget* parent, const QString& title, const QString& accent,
                                       const std::string& icon_name) {
    auto* card = make_card(parent, "boardCard", CARD_BACKGROUND_ALT, 16, WINDOW_CARD_BORDER);
    card->setProperty("board_title", title);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(8);
    auto* title_row = new QHBoxLayout;
    title_row->setSpacing(8);
    if (auto* icon = make_image_label(card, images_, icon_name, 18))
        title_row->addWidget(icon);
    title_row->addWidget(make_text_label(card, title, "boardCardTitle", arial(16, true), TEXT_PRIMARY), 1);
    layout->addLayout(title_row);
    auto* bar = new QFrame(card);
    bar->setObjectName("boardCardBar");
    bar->setFixedHeight(3);
    bar->setStyleSheet(
        QString("#boardCardBar { background: %1; border: none; border-radius: 1px; }").arg(accent));
    layout->addWidget(bar);
    auto* body = new QWidget(card);
    body->setObjectName("boardCardBody");
    auto* body_layout = new QVBoxLayout(body);
    body_layout->setContentsMargins(0, 0, 0, 0);
    body_layout->setSpacing(8);
    layout->addWidget(body);
    if (parent == tracker_frame_) {
        add_to_column(parent, card);
    } else if (parent->layout()) {
        parent->layout()->addWidget(card);
    }
    return body;
}

QWidget* VaultWindow::add_board_lane(QWidget* parent, const QString& lane_title,
                                     const std::vector<LaneEntry>& entries, const QString& empty_text,
                                     const QString& accent, const std::string& icon_name) {
    QWidget* body = build_board_card(parent, lane_title, accent, icon_name);
    if (entries.empty()) {
        body->layout()->addWidget(
            make_text_label(body, empty_text, "laneEmptyText", arial(13), TEXT_MUTED, {Wrap::AtMost, 740}));
        return body;
    }
    for (const auto& [title, detail] : entries) {
        auto* item = make_card(body, "laneItem", LANE_ITEM_BACKGROUND, 14, LANE_ITEM_BORDER);
        auto* item_layout = new QVBoxLayout(item);
        item_layout->setContentsMargins(12, 8, 12, 8);
        item_layout->setSpacing(2);
        item_layout->addWidget(
            make_text_label(item, q(title), "laneItemTitle", arial(14, true), TEXT_PRIMARY));
        item_layout->addWidget(
            make_text_label(item, q(detail), "laneItemDetail", arial(13), TEXT_SOFT, {Wrap::AtMost, 720}));
        body->layout()->addWidget(item);
    }
    return body;
}

void VaultWindow::render_route_board(const VaultSnapshot& snapshot,
                                     const std::vector<TrackedResult>& recent_updates) {
    reset_column(tracker_frame_);
    QWidget* body = build_board_card(tracker_frame_, "Route Board Snapshot", ACCENT_GOLD, "star.png");
    auto* pills = new QWidget(body);
    pills->setObjectName("factPills");
    auto* pill_row = new QHBoxLayout(pills);
    pill_row->setContentsMargins(0, 0, 0, 0);
    pill_row->setSpacing(8);
    add_fact_pill(pills, QString("Saved %1").arg(snapshot.total_saved_lines), PILL_SAVED_BACKGROUND,
                  TEXT_SOFT);
    add_fact_pill(pills, QString("Checks %1").arg(snapshot.total_tracked_results), PILL_CHECKS_BACKGROUND,
                  TEXT_SOFT);
    if (!snapshot.recent_hits.empty()) {
        add_fact_pill(pills, QString("Hit watch %1").arg(snapshot.recent_hits.size()), WIN_BACKGROUND,
                      WIN_TEXT);
    }
    pill_row->addStretch(1);
    body->layout()->addWidget(pills);

    std::string best = "Best route: save a run to start building tracked history.";
    if (snapshot.best_hit) {
        const auto& hit = *snapshot.best_hit;
        best = "Best route: " + hit.saved_line_name + " reached " + hit.match_label + " on draw " +
               draw_number_text(hit.draw_number) + ".";
    }
    const TrackedResult* latest = !recent_updates.empty()             ? &recent_updates.front()
                                  : !snapshot.tracked_results.empty() ? &snapshot.tracked_results.front()
                                                                      : nullptr;
    std::string stop = "Latest stop: no live checks logged for this game yet.";
    if (latest) {
        stop = "Latest stop: " + latest->saved_line_name + " checked against draw " +
               draw_number_text(latest->draw_number) + ".";
    }
    body->layout()->addWidget(make_text_label(body, q(best + "\n" + stop), "routeSnapshotText", arial(13),
                                              TEXT_SOFT, {Wrap::AtMost, 740}));

    auto entries = [](const std::vector<TrackedResult>& checks, std::size_t limit, bool with_time) {
        std::vector<LaneEntry> out;
        for (std::size_t i = 0; i < std::min(limit, checks.size()); ++i) {
            std::string detail = check_text(checks[i]);
            if (with_time)
                detail += " | " + format_timestamp(checks[i].checked_at);
            // What the check won, on a line of its own under the check.
            if (const auto won = tracked_division_text(checks[i]); !won.empty())
                detail += "\n" + won;
            out.emplace_back(checks[i].saved_line_name, detail);
        }
        return out;
    };
    add_board_lane(tracker_frame_, "Live Route Updates", entries(recent_updates, 6, false),
                   "New live checks will land here after the next official sync.", ACCENT_CYAN, "chart.png");
    add_board_lane(tracker_frame_, "Hit Watch", entries(snapshot.recent_hits, 8, false),
                   "No 3+ main hits or Powerball highlights have been logged yet.", ACCENT_GOLD, "star.png");
    add_board_lane(tracker_frame_, "Recent Checkpoints", entries(snapshot.tracked_results, 10, true),
                   "Tracked results will appear here once saved lines start cycling through live draws.",
                   ACCENT_GREEN, "results.png");
}

void VaultWindow::bring_to_front() {
    bring_window_to_front(this);
}

void VaultWindow::apply_window_icon() {
    set_window_icon(this);
}

}  // namespace bv::shell
