#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/game_rules.h"
#include "shell/app/app.h"
#include "shell/support/dashboard_text.h"
#include "shell/support/theme.h"
#include "shell/widgets/chip_row.h"
#include "shell/widgets/result_card.h"

namespace bv::shell {
namespace {

QLabel* make_text(QWidget* parent, const QString& text, const char* name, const QFont& font,
                  const QString& colour, int wrap = 0) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setStyleSheet(text_css(colour));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (wrap > 0) {
        // Wrapped at the width the layout gives, which the panels keep near `wrap`: a
        // maximum width below it would make Qt's height-for-width undercount the lines.
        label->setWordWrap(true);
    }
    return label;
}

QFrame* make_card(QWidget* parent, const char* name, const QString& face, int radius, const QString& border) {
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    card->setStyleSheet(frame_css(name, face, radius, border));
    return card;
}

QScrollArea* make_scroll(QWidget* parent, const char* name, const QString& face, const QString& border) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    const QString edge = border.isEmpty() ? QString("none") : QString("1px solid %1").arg(border);
    scroll->setStyleSheet(QString("QScrollArea#%1 { background: %2; border: %3; }").arg(name, face, edge));
    return scroll;
}

QWidget* make_scroll_body(QScrollArea* scroll, const char* name) {
    auto* body = new QWidget(scroll);
    body->setObjectName(name);
    body->setStyleSheet(QString("#%1 { background: transparent; }").arg(name));
    scroll->setWidget(body);
    return body;
}

// A changed height-for-width (wrapped text, chip rows) is not passed up by Qt on its
// own, so the chain of layouts up to the scroll area is told explicitly.
void invalidate_upwards(QWidget* widget) {
    for (QWidget* current = widget; current; current = current->parentWidget()) {
        if (current->layout())
            current->layout()->invalidate();
        current->updateGeometry();
        if (qobject_cast<QScrollArea*>(current))
            break;
    }
}

void add_shown(QWidget* frame, QWidget* child) {
    frame->layout()->addWidget(child);
    if (frame->isVisible())
        child->show();
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}

}  // namespace

void App::build_content() {
    auto* content = new QWidget(centralWidget());
    content->setObjectName("contentArea");
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    results_scroll = make_scroll(content, "resultsScroll", PANEL_BACKGROUND, "#272c35");
    results_frame = make_scroll_body(results_scroll, "resultsFrame");
    results_frame->setStyleSheet(results_frame->styleSheet() + ResultCard::style_sheet());
    results_layout_ = new QVBoxLayout(results_frame);
    results_layout_->setContentsMargins(18, 18, 18, 18);
    results_layout_->setSpacing(12);
    results_layout_->addStretch(1);
    row->addWidget(results_scroll, 1);

    auto* side = make_card(content, "sidePanel", PANEL_BACKGROUND, 0, "#272c35");
    side->setFixedWidth(470);
    auto* side_layout = new QVBoxLayout(side);
    side_layout->setContentsMargins(12, 12, 12, 12);
    side_layout->setSpacing(12);
    side_layout->addWidget(build_snapshot_header(side));
    side_layout->addWidget(build_chart_tabs(side), 1);
    row->addWidget(side);
    centralWidget()->layout()->addWidget(content);
}

QWidget* App::build_snapshot_header(QWidget* parent) {
    auto* header = make_card(parent, "snapshotHeader", HEADER_PANEL_BACKGROUND, 16, "#4b4f57");
    auto* header_layout = new QVBoxLayout(header);
    header_layout->setContentsMargins(6, 8, 4, 8);
    auto* scroll = make_scroll(header, "snapshotScroll", "transparent", {});
    scroll->setFixedHeight(370);
    auto* body = make_scroll_body(scroll, "snapshotBody");
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->setSpacing(10);
    layout->addWidget(
        make_icon_label(body, "The Lott Today!", "chart.png", 24, arial(20, true), TEXT_PRIMARY));
    snapshot_meta_label = make_text(body, "Pulling the latest official public pages...", "snapshotMetaLabel",
                                    arial(12), TEXT_MUTED, 352);
    layout->addWidget(snapshot_meta_label);
    layout->addWidget(build_hero_card(body));
    layout->addWidget(build_link_row(body));
    layout->addWidget(build_vault_card(body));
    layout->addWidget(build_analytics_card(body));
    header_layout->addWidget(scroll);
    return header;
}

QWidget* App::build_hero_card(QWidget* parent) {
    auto* card = make_card(parent, "heroCard", CARD_BACKGROUND_ALT, 18, "#574522");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);
    auto* top = new QHBoxLayout;
    hero_live_badge = new QLabel("LIVE OFFICIAL SNAPSHOT", card);
    hero_live_badge->setObjectName("heroLiveBadge");
    hero_live_badge->setStyleSheet(label_css("#203650", "#86dcff", 11, 11, true, "4px 10px"));
    hero_game_label = make_text(card, QString::fromStdString(selected_game()), "heroGameLabel",
                                arial(13, true), ACCENT_GOLD);
    hero_game_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(hero_live_badge);
    top->addStretch(1);
    top->addWidget(hero_game_label);
    layout->addLayout(top);
    hero_headline_label = make_text(card, "Refreshing official jackpot and draw details...",
                                    "heroHeadlineLabel", arial(23, true), TEXT_PRIMARY, 336);
    layout->addWidget(hero_headline_label);
    hero_offer_label = new QLabel("Offer details loading", card);
    hero_offer_label->setObjectName("heroOfferLabel");
    hero_offer_label->setMaximumWidth(336);
    hero_offer_label->setStyleSheet(label_css("#2b331d", ACCENT_GOLD, 12, 12, true, "5px 10px"));
    layout->addWidget(hero_offer_label, 0, Qt::AlignLeft);
    hero_schedule_label = make_text(card, "Schedule details will appear here.", "heroScheduleLabel",
                                    arial(13), TEXT_MUTED, 336);
    layout->addWidget(hero_schedule_label);
    hero_numbers_frame = new QWidget(card);
    hero_numbers_frame->setObjectName("heroNumbersFrame");
    auto* numbers_layout = new QVBoxLayout(hero_numbers_frame);
    numbers_layout->setContentsMargins(0, 2, 0, 0);
    numbers_layout->setSpacing(8);
    layout->addWidget(hero_numbers_frame);
    return card;
}

QWidget* App::build_link_row(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName("linkRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    open_play_button = make_panel_button(
        row, "Open Play", [this] { open_external_link(current_play_url); }, "game.png");
    open_rules_button = make_panel_button(
        row, "Open Rules", [this] { open_external_link(current_how_to_play_url); }, "results.png");
    open_results_button = make_panel_button(
        row, "Open Results", [this] { open_external_link(current_results_url); }, "chart.png");
    open_play_button->setObjectName("openPlayButton");
    open_rules_button->setObjectName("openRulesButton");
    open_results_button->setObjectName("openResultsButton");
    for (auto* button : {open_play_button, open_rules_button, open_results_button})
        layout->addWidget(button, 1);
    return row;
}

QWidget* App::build_vault_card(QWidget* parent) {
    auto* card = make_card(parent, "vaultCard", CARD_BACKGROUND, 14, "#39465a");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(8);
    layout->addWidget(
        make_icon_label(card, "My Line Vault", "results.png", 22, arial(16, true), TEXT_PRIMARY));
    layout->addWidget(make_text(card,
                                "Save your favorite lines and let live refreshes auto-check them for you.",
                                "vaultNote", arial(12), TEXT_MUTED, 356));
    vault_summary_label = make_text(card, QString::fromStdString(current_vault_summary), "vaultSummaryLabel",
                                    arial(13), TEXT_PRIMARY, 356);
    layout->addWidget(vault_summary_label);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    vault_open_button = make_panel_button(card, "Open Vault", {}, "results.png");
    vault_save_button = make_panel_button(card, "Save Run", {}, "export.png");
    vault_open_button->setObjectName("vaultOpenButton");
    vault_save_button->setObjectName("vaultSaveButton");
    row->addWidget(vault_open_button, 1);
    row->addWidget(vault_save_button, 1);
    layout->addLayout(row);
    return card;
}

QWidget* App::build_analytics_card(QWidget* parent) {
    auto* card = make_card(parent, "analyticsCard", CARD_BACKGROUND, 14, "#39465a");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(8);
    layout->addWidget(
        make_icon_label(card, "Analytics Snapshot", "score.png", 22, arial(16, true), TEXT_PRIMARY));
    layout->addWidget(make_text(card, "Balance, frequency, heat, overdue movement, and current-run signals.",
                                "analyticsNote", arial(12), TEXT_MUTED, 356));
    analytics_summary_label = make_text(card, QString::fromStdString(current_analytics_snapshot),
                                        "analyticsSummaryLabel", arial(13), TEXT_PRIMARY, 356);
    layout->addWidget(analytics_summary_label);
    return card;
}

QWidget* App::build_chart_tabs(QWidget* parent) {
    chart_tabs = new QTabWidget(parent);
    chart_tabs->setObjectName("chartTabs");
    chart_tabs->setDocumentMode(true);
    chart_tabs->setUsesScrollButtons(false);
    chart_tabs->setStyleSheet(
        QString("QTabWidget#chartTabs::pane { background: %1; border: 1px solid #2a3344; border-radius: 10px;"
                " top: -1px; }"
                "QTabWidget#chartTabs QTabBar { background: #232a33; }"
                "QTabWidget#chartTabs QTabBar::tab { background: #2e3540; color: %2; font: %5;"
                " padding: 6px 9px; margin: 3px 2px; border-radius: 6px; }"
                "QTabWidget#chartTabs QTabBar::tab:hover { background: #3e4756; }"
                "QTabWidget#chartTabs QTabBar::tab:selected { background: %3; }"
                "QTabWidget#chartTabs QTabBar::tab:selected:hover { background: %4; }"
                "QTabWidget#chartTabs QTabBar::tab:disabled { color: %6; }")
            .arg(CARD_BACKGROUND_ALT, TEXT_PRIMARY, ACCENT_GOLD, ACCENT_GOLD_HOVER, arial_css(12, true),
                 TEXT_MUTED));
    for (auto name : CHART_TABS) {
        auto* frame = new QWidget(chart_tabs);
        frame->setObjectName(QString("chartFrame%1").arg(chart_tabs->count()));
        frame->setProperty("tabName", QString::fromUtf8(name.data(), static_cast<int>(name.size())));
        frame->setAttribute(Qt::WA_StyledBackground, true);
        frame->setStyleSheet(
            QString("#%1 { background: %2; }").arg(frame->objectName(), CARD_BACKGROUND_ALT));
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        chart_tabs->addTab(frame, QString::fromUtf8(name.data(), static_cast<int>(name.size())));
        chart_tab_frames[std::string(name)] = frame;
    }
    chart_tabs->setCurrentIndex(0);
    return chart_tabs;
}

void App::clear_frame(QWidget* frame) {
    if (!frame)
        return;
    // Moved out at once, deleted later: a button inside may be running its own click.
    // Parked under the window, so nothing is left behind if the window goes first.
    if (!retired_widgets_) {
        retired_widgets_ = new QWidget(this);
        retired_widgets_->hide();
    }
    for (auto* child : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setParent(retired_widgets_);
        child->deleteLater();
    }
}

void App::append_to_results(QWidget* widget) {
    results_layout_->insertWidget(results_layout_->count() - 1, widget);
    if (results_frame->isVisible())
        widget->show();
}

void App::render_snapshot() {
    const std::string menu_game = selected_game();
    const std::string game = current_snapshot_game.empty() ? menu_game : current_snapshot_game;
    std::vector<std::string> meta;
    if (!current_snapshot_game.empty())
        meta.push_back("Updated for " + current_snapshot_game);
    if (!current_site_time.empty())
        meta.push_back("Site time: " + current_site_time);
    std::string meta_text;
    for (std::size_t i = 0; i < meta.size(); ++i)
        meta_text += (i ? " | " : "") + meta[i];
    snapshot_meta_label->setText(QString::fromStdString(
        meta.empty() ? std::string("Pulling the latest official public pages...") : meta_text));
    brand_title_label->setText(
        QString::fromStdString(build_brand_card_title(game, current_draw_schedule, current_site_time)));
    hero_game_label->setText(QString::fromStdString(game));
    if (!current_site_time.empty()) {
        hero_live_badge->setText("LIVE OFFICIAL SNAPSHOT");
        hero_live_badge->setStyleSheet(label_css("#203650", "#86dcff", 11, 11, true, "4px 10px"));
    } else {
        hero_live_badge->setText("REFRESHING LIVE DATA");
        hero_live_badge->setStyleSheet(label_css("#41331f", ACCENT_GOLD, 11, 11, true, "4px 10px"));
    }
    hero_headline_label->setText(QString::fromStdString(
        current_headline.empty() ? menu_game + " official headline loading..." : current_headline));
    if (!current_offer_label.empty()) {
        hero_offer_label->setText(QString::fromStdString(current_offer_label));
        hero_offer_label->setStyleSheet(label_css("#2b331d", ACCENT_GOLD, 12, 12, true, "5px 10px"));
    } else {
        hero_offer_label->setText("Official offer not exposed in public page markup");
        hero_offer_label->setStyleSheet(label_css("#303641", TEXT_MUTED, 12, 12, true, "5px 10px"));
    }
    hero_schedule_label->setText(
        QString::fromStdString(current_draw_schedule.empty()
                                   ? std::string("Refreshing draw schedule and entry timing from The Lott...")
                                   : current_draw_schedule));
    render_hero_numbers();
    open_play_button->setEnabled(!current_play_url.empty());
    open_rules_button->setEnabled(!current_how_to_play_url.empty());
    open_results_button->setEnabled(!current_results_url.empty());

    std::vector<std::string> lines;
    if (!current_headline.empty())
        lines.push_back("Headline: " + current_headline);
    if (!current_offer_label.empty())
        lines.push_back("Public offer: " + current_offer_label);
    if (!lines.empty())
        lines.emplace_back();
    lines.push_back(current_analytics_snapshot);
    analytics_summary_label->setText(QString::fromStdString(join_lines(lines)));
}

void App::render_hero_numbers() {
    clear_frame(hero_numbers_frame);
    const std::string game = current_snapshot_game.empty() ? selected_game() : current_snapshot_game;
    const GameRules* rules = is_known_game(game) ? &game_rules(game) : nullptr;
    if (current_latest_numbers.empty()) {
        auto* empty = make_text(hero_numbers_frame,
                                "Latest result numbers will appear here when the official page exposes them.",
                                "heroNumbersEmpty", arial(12), TEXT_MUTED, 380);
        add_shown(hero_numbers_frame, empty);
        invalidate_upwards(hero_numbers_frame);
        return;
    }
    const std::size_t main_count =
        rules ? std::min<std::size_t>(static_cast<std::size_t>(rules->main), current_latest_numbers.size())
              : current_latest_numbers.size();
    const Numbers main(current_latest_numbers.begin(),
                       current_latest_numbers.begin() + static_cast<long>(main_count));
    const Numbers rest(current_latest_numbers.begin() + static_cast<long>(main_count),
                       current_latest_numbers.end());
    render_hero_number_group(hero_numbers_frame, "Latest Numbers", main, "#236a9f");
    if (!rest.empty()) {
        render_hero_number_group(hero_numbers_frame, rules && rules->has_powerball() ? "Powerball" : "Supp",
                                 rest, "#946b21");
    }
    invalidate_upwards(hero_numbers_frame);
}

void App::render_hero_number_group(QWidget* parent, const QString& label, const Numbers& numbers,
                                   const QString& chip_colour) {
    auto* group = new QWidget(parent);
    group->setObjectName("heroNumberGroup");
    group->setProperty("groupLabel", label);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(make_text(group, label, "heroGroupLabel", arial(12, true), TEXT_MUTED));
    // At most eight chips: they always fit one row of the hero card, so the row needs
    // no height-for-width (which Qt would not pass up through the snapshot panel).
    auto* chips = new ChipRow(group, numbers, 30, QColor(chip_colour));
    chips->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    chips->setFixedHeight(30);
    layout->addWidget(chips);
    if (parent->layout())
        add_shown(parent, group);
}

void App::show_empty_state() {
    clear_frame(results_frame);
    auto* card = make_card(results_frame, "emptyStateCard", CARD_BACKGROUND, 18, "#36465d");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(22, 20, 22, 22);
    layout->setSpacing(10);
    auto* title =
        make_icon_label(card, "Ready For The Next Draw?", "star.png", 24, arial(22, true), TEXT_PRIMARY);
    // At the smallest window the results column is narrower than this title on one line.
    title->findChild<QLabel*>("iconText")->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(make_text(card,
                                "Generate picks, check your numbers, or scan the latest official snapshot.",
                                "emptyStateLine", arial(14), TEXT_MUTED, 680));
    layout->addWidget(make_text(
        card, "1. Pick a game\n2. Generate or check a line\n3. Review heat, overdue, and trend tabs",
        "emptyStateSteps", arial(13), "#d3dae4"));
    append_to_results(card);
    set_analytics_snapshot(EMPTY_STATE_ANALYTICS_SNAPSHOT);
    install_analytics_context(empty_analytics_context());
}

void App::add_section(const std::string& title, const std::string& icon_file) {
    auto* heading = make_icon_label(results_frame, QString::fromStdString(title), icon_file, 22,
                                    arial(18, true), TEXT_PRIMARY);
    heading->setObjectName("sectionHeading");
    heading->setProperty("title", QString::fromStdString(title));
    append_to_results(heading);
}

void App::add_result_card(const std::string& title, const std::string& result_type, const Numbers& numbers,
                          std::optional<int> score, const std::string& bonus_label,
                          const Numbers& bonus_numbers) {
    append_to_results(new ResultCard(results_frame, title, numbers, score, bonus_label, bonus_numbers));
    last_results.push_back(RunResult{title, result_type, numbers, bonus_label, bonus_numbers, score});
}

void App::add_insight_card(const std::string& title, const std::string& body, const std::string& icon_file) {
    auto* card = make_card(results_frame, "insightCard", CARD_BACKGROUND, 14, "#36465d");
    card->setProperty("title", QString::fromStdString(title));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(
        make_icon_label(card, QString::fromStdString(title), icon_file, 22, arial(16, true), TEXT_PRIMARY));
    layout->addWidget(
        make_text(card, QString::fromStdString(body), "insightBody", arial(13), "#d8dee8", 760));
    append_to_results(card);
}

void App::open_external_link(const std::string& address) {
    const QString title = windowTitle();
    if (address.empty()) {
        dialogs().show_info(this, title, "This official page is not available for the current game yet.");
        return;
    }
    const QString error = dialogs().open_url(QString::fromStdString(address));
    if (!error.isEmpty())
        dialogs().show_error(this, title, "Could not open link:\n" + error);
}

}  // namespace bv::shell
