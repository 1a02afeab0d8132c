#include "shell/panels/snapshot_panel.h"

#include <algorithm>

#include <QBoxLayout>
#include <QEvent>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "engine/game_rules.h"
#include "shell/panels/chart_tabs.h"
#include "shell/panels/vault_card.h"
#include "shell/state/live_data_session.h"
#include "shell/support/dashboard_text.h"
#include "shell/support/panel_layout.h"
#include "shell/support/theme.h"
#include "shell/support/widget_factories.h"
#include "shell/support/window_support.h"
#include "shell/widgets/chip_row.h"

namespace bv::shell {
namespace {

// The panel as one column; the header's cards within it, the panel's and the header
// card's margins, the scroll bar and the body's own margins taken off.
constexpr int COLUMN_WIDTH = 470;
constexpr int PANEL_MARGIN = 12;
constexpr int COLUMN_CONTENT_WIDTH = COLUMN_WIDTH - 2 * PANEL_MARGIN - 10 - 10 - 16;
constexpr int COLUMN_SPACING = 10;
// Two columns of cards side by side.
constexpr int WIDE_WIDTH = COLUMN_WIDTH + COLUMN_SPACING + COLUMN_CONTENT_WIDTH;
// The panel widens only where the results keep this much beside it.
constexpr int WIDE_RESULTS_MIN_WIDTH = 560;
constexpr int CHART_MIN_HEIGHT = 300;
constexpr int HEADER_MIN_HEIGHT = 240;
constexpr int HEADER_CARD_MARGINS = 16;
// What the header card adds around its scroll area: its margins and its 1-pixel border.
constexpr int HEADER_CARD_FRAME = HEADER_CARD_MARGINS + 2;

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}

std::string meta_text(const OfficialSnapshot& snapshot, const FetchState& fetch) {
    std::vector<std::string> meta;
    if (!snapshot.current_snapshot_game.empty())
        meta.push_back("Updated for " + snapshot.current_snapshot_game);
    // Every time of the card in one clock: the site's own time too.
    if (!snapshot.current_site_time.empty())
        meta.push_back("Site time: " + format_timestamp(snapshot.current_site_time));
    // The numbers on show are older than the failed refresh: say how old.
    if (fetch.showing_last_good && !fetch.in_progress)
        meta.push_back("as of " + format_timestamp(fetch.last_success_at) +
                       "; the last refresh failed: " + fetch.failure);
    if (meta.empty())
        return "Pulling the latest official public pages...";
    std::string text;
    for (std::size_t i = 0; i < meta.size(); ++i)
        text += (i ? " | " : "") + meta[i];
    return text;
}

std::string fetch_status_text(const FetchState& fetch, const std::string& game) {
    if (fetch.in_progress)
        return "Fetching the latest official data for " + game + "...";
    const std::string success =
        fetch.last_success_at.empty()
            ? std::string("Last successful fetch: none since Ballvane opened.")
            : "Last successful fetch: " + format_timestamp(fetch.last_success_at) + ".";
    if (fetch.outcome == FetchState::Outcome::Failed)
        return "Fetch failed at " + format_clock_time(fetch.last_attempt_at) + ". " + success;
    if (fetch.outcome == FetchState::Outcome::Ok)
        return "Fetched at " + format_clock_time(fetch.last_attempt_at) +
               "; the history is not up to date yet.";
    return "Some official pages did not load at " + format_clock_time(fetch.last_attempt_at) + ".";
}

std::string analytics_card_text(const OfficialSnapshot& snapshot, const std::string& analytics_snapshot,
                                const std::string& analytics_game) {
    std::vector<std::string> lines;
    const bool same_game = analytics_game.empty() || analytics_game == snapshot.current_snapshot_game;
    if (same_game && !snapshot.current_headline.empty())
        lines.push_back("Headline: " + snapshot.current_headline);
    if (same_game && !snapshot.current_offer_label.empty())
        lines.push_back("Public offer: " + snapshot.current_offer_label);
    if (!lines.empty())
        lines.emplace_back();
    lines.push_back(analytics_snapshot);
    return join_lines(lines);
}

// One column of the header: as wide as the panel's own column, its cards stacked.
QWidget* column(QWidget* parent, const char* name) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    widget->setFixedWidth(COLUMN_CONTENT_WIDTH);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return widget;
}

}  // namespace

SnapshotPanel::SnapshotPanel(QWidget* parent, UiImageCache& images, const AnalyticsContext& analytics_context,
                             const std::string& game_name, const std::string& vault_summary,
                             const std::string& analytics_snapshot)
    : QFrame(parent) {
    setObjectName("sidePanel");
    setStyleSheet(frame_css("sidePanel", PANEL_BACKGROUND, 0, PANEL_BORDER));
    setFixedWidth(COLUMN_WIDTH);
    // The header and the charts are placed by hand (place_parts): a layout would let the
    // header's height raise the panel's own, which would then leave the header that height.
    header_card_ = build_header(images, game_name, vault_summary, analytics_snapshot);
    chart_tabs_ = new ChartTabs(this, analytics_context);
    // The content beside the panel tells how wide it may be; the header's own content
    // tells how tall.
    if (parent)
        parent->installEventFilter(this);
    header_body_->installEventFilter(this);
}

QSize SnapshotPanel::minimumSizeHint() const {
    return {width(), 3 * PANEL_MARGIN + HEADER_CARD_FRAME + HEADER_MIN_HEIGHT + CHART_MIN_HEIGHT};
}

QSize SnapshotPanel::sizeHint() const {
    return minimumSizeHint();
}

bool SnapshotPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        set_wide(parentWidget()->width() - WIDE_WIDTH - PANEL_MARGIN >= WIDE_RESULTS_MIN_WIDTH);
    } else if (watched == header_body_ && event->type() == QEvent::LayoutRequest) {
        place_parts();
    }
    return QFrame::eventFilter(watched, event);
}

void SnapshotPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    place_parts();
}

void SnapshotPanel::set_wide(bool wide) {
    if (wide == wide_)
        return;
    wide_ = wide;
    header_columns_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    setFixedWidth(wide ? WIDE_WIDTH : COLUMN_WIDTH);
    place_parts();
}

// The header shows its whole content when the charts keep their least height under it;
// the charts take the rest.
void SnapshotPanel::place_parts() {
    const QRect inner = rect().marginsRemoved({PANEL_MARGIN, PANEL_MARGIN, PANEL_MARGIN, PANEL_MARGIN});
    const int width = header_scroll_->viewport()->width();
    const int content = header_body_->hasHeightForWidth() ? header_body_->heightForWidth(width)
                                                          : header_body_->sizeHint().height();
    const int room = inner.height() - PANEL_MARGIN - HEADER_CARD_FRAME - CHART_MIN_HEIGHT;
    const int header =
        HEADER_CARD_FRAME + std::clamp(content, HEADER_MIN_HEIGHT, std::max(HEADER_MIN_HEIGHT, room));
    header_card_->setGeometry(inner.x(), inner.y(), inner.width(), header);
    const int charts_top = inner.y() + header + PANEL_MARGIN;
    chart_tabs_->setGeometry(inner.x(), charts_top, inner.width(), inner.bottom() + 1 - charts_top);
}

QWidget* SnapshotPanel::build_header(UiImageCache& images, const std::string& game_name,
                                     const std::string& vault_summary,
                                     const std::string& analytics_snapshot) {
    auto* header = make_card(this, "snapshotHeader", HEADER_PANEL_BACKGROUND, 16, HEADER_PANEL_BORDER);
    auto* header_layout = new QVBoxLayout(header);
    header_layout->setContentsMargins(6, HEADER_CARD_MARGINS / 2, 4, HEADER_CARD_MARGINS / 2);
    header_scroll_ = make_scroll_area(header, "snapshotScroll", "snapshotBody");
    header_body_ = header_scroll_->widget();
    header_columns_ = new QBoxLayout(QBoxLayout::TopToBottom, header_body_);
    header_columns_->setContentsMargins(8, 4, 8, 8);
    header_columns_->setSpacing(COLUMN_SPACING);
    auto* official = column(header_body_, "officialColumn");
    official->layout()->addWidget(
        make_icon_label(official, images, "The Lott Today!", "chart.png", 24, arial(20, true), TEXT_PRIMARY));
    snapshot_meta_label_ = make_text_label(official, "Pulling the latest official public pages...",
                                           "snapshotMetaLabel", arial(12), TEXT_MUTED, PANEL_PARAGRAPH);
    official->layout()->addWidget(snapshot_meta_label_);
    official->layout()->addWidget(build_hero_card(official, images, game_name));
    official->layout()->addWidget(build_link_row(official, images));
    auto* cards = column(header_body_, "cardsColumn");
    vault_card_ = new VaultCard(cards, images, vault_summary);
    cards->layout()->addWidget(vault_card_);
    cards->layout()->addWidget(build_analytics_card(cards, images, analytics_snapshot));
    header_columns_->addWidget(official, 0, Qt::AlignTop);
    header_columns_->addWidget(cards, 0, Qt::AlignTop);
    header_layout->addWidget(header_scroll_);
    return header;
}

QWidget* SnapshotPanel::build_hero_card(QWidget* parent, UiImageCache& images, const std::string& game_name) {
    auto* card = make_card(parent, "heroCard", CARD_BACKGROUND_ALT, 18, HERO_CARD_BORDER);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);
    auto* top = new QHBoxLayout;
    hero_live_badge_ = new QLabel("LIVE OFFICIAL SNAPSHOT", card);
    hero_live_badge_->setTextFormat(Qt::PlainText);
    hero_live_badge_->setObjectName("heroLiveBadge");
    hero_live_badge_->setStyleSheet(
        label_css(LIVE_BADGE_BACKGROUND, LIVE_BADGE_TEXT, 11, 11, true, "4px 10px"));
    hero_game_label_ = make_text_label(card, QString::fromStdString(game_name), "heroGameLabel",
                                       arial(13, true), ACCENT_GOLD, PANEL_LINE);
    hero_game_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(hero_live_badge_);
    top->addStretch(1);
    top->addWidget(hero_game_label_);
    layout->addLayout(top);
    layout->addWidget(build_fetch_frame(card, images));
    hero_headline_label_ =
        make_text_label(card, "Refreshing official jackpot and draw details...", "heroHeadlineLabel",
                        arial(23, true), TEXT_PRIMARY, PANEL_PARAGRAPH);
    layout->addWidget(hero_headline_label_);
    hero_offer_label_ = new QLabel("Offer details loading", card);
    hero_offer_label_->setTextFormat(Qt::PlainText);
    hero_offer_label_->setObjectName("heroOfferLabel");
    hero_offer_label_->setMaximumWidth(336);
    hero_offer_label_->setStyleSheet(label_css(OFFER_BACKGROUND, ACCENT_GOLD, 12, 12, true, "5px 10px"));
    layout->addWidget(hero_offer_label_, 0, Qt::AlignLeft);
    hero_schedule_label_ = make_text_label(card, "Schedule details will appear here.", "heroScheduleLabel",
                                           arial(13), TEXT_MUTED, PANEL_PARAGRAPH);
    layout->addWidget(hero_schedule_label_);
    next_draw_label_ =
        make_text_label(card, "", "nextDrawLabel", arial(13, true), TEXT_PRIMARY, PANEL_PARAGRAPH);
    layout->addWidget(next_draw_label_);
    other_draws_label_ = make_text_label(card, "", "otherDrawsLabel", arial(12), TEXT_MUTED, PANEL_PARAGRAPH);
    layout->addWidget(other_draws_label_);
    latest_result_note_ =
        make_text_label(card,
                        "The latest result could not be fetched from the results service, so "
                        "the vault was not checked against it.",
                        "latestResultNoteLabel", arial(12), ERROR_TEXT, PANEL_PARAGRAPH);
    latest_result_note_->hide();
    layout->addWidget(latest_result_note_);
    hero_numbers_frame_ = new QWidget(card);
    hero_numbers_frame_->setObjectName("heroNumbersFrame");
    auto* numbers_layout = new QVBoxLayout(hero_numbers_frame_);
    numbers_layout->setContentsMargins(0, 2, 0, 0);
    numbers_layout->setSpacing(8);
    layout->addWidget(hero_numbers_frame_);
    return card;
}

// Under the badge: how the last fetch went, a busy bar while one runs and "Retry" after
// one failed. Hidden while the data on show arrived whole.
QWidget* SnapshotPanel::build_fetch_frame(QWidget* parent, UiImageCache& images) {
    fetch_frame_ = new QWidget(parent);
    fetch_frame_->setObjectName("fetchStatusFrame");
    auto* layout = new QVBoxLayout(fetch_frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    fetch_status_label_ =
        make_text_label(fetch_frame_, {}, "fetchStatusLabel", arial(12), TEXT_MUTED, PANEL_PARAGRAPH);
    layout->addWidget(fetch_status_label_);
    fetch_failure_label_ =
        make_text_label(fetch_frame_, {}, "fetchFailureLabel", arial(12, true), ERROR_TEXT, PANEL_LINE);
    fetch_failure_label_->setFixedWidth(336);
    layout->addWidget(fetch_failure_label_);
    fetch_progress_ = new QProgressBar(fetch_frame_);
    fetch_progress_->setObjectName("fetchProgressBar");
    fetch_progress_->setRange(0, 0);
    fetch_progress_->setTextVisible(false);
    fetch_progress_->setFixedHeight(6);
    fetch_progress_->setAccessibleName("Fetching official data");
    layout->addWidget(fetch_progress_);
    retry_button_ = make_button(fetch_frame_, "Retry", "retryFetchButton");
    set_button_icon(retry_button_, images, "chart.png");
    connect(retry_button_, &QPushButton::clicked, this, &SnapshotPanel::retry_clicked);
    layout->addWidget(retry_button_, 0, Qt::AlignLeft);
    fetch_frame_->hide();
    return fetch_frame_;
}

QWidget* SnapshotPanel::build_link_row(QWidget* parent, UiImageCache& images) {
    auto* row = new QWidget(parent);
    row->setObjectName("linkRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const auto link_button = [&](const QString& text, const QString& name, const std::string& icon,
                                 std::string SnapshotPanel::*address) {
        auto* button = make_button(row, text, name);
        set_button_icon(button, images, icon);
        connect(button, &QPushButton::clicked, this,
                [this, address] { emit link_clicked(QString::fromStdString(this->*address)); });
        layout->addWidget(button, 1);
        return button;
    };
    open_play_button_ = link_button("Open Play", "openPlayButton", "game.png", &SnapshotPanel::play_url_);
    open_rules_button_ =
        link_button("Open Rules", "openRulesButton", "results.png", &SnapshotPanel::how_to_play_url_);
    open_results_button_ =
        link_button("Open Results", "openResultsButton", "chart.png", &SnapshotPanel::results_url_);
    return row;
}

QWidget* SnapshotPanel::build_analytics_card(QWidget* parent, UiImageCache& images,
                                             const std::string& analytics_snapshot) {
    auto* card = make_card(parent, "analyticsCard", CARD_BACKGROUND, 14, CARD_BORDER);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(8);
    layout->addWidget(
        make_icon_label(card, images, "Analytics Snapshot", "score.png", 22, arial(16, true), TEXT_PRIMARY));
    layout->addWidget(make_text_label(card,
                                      "Balance, frequency, heat, overdue movement, and current-run signals.",
                                      "analyticsNote", arial(12), TEXT_MUTED, PANEL_PARAGRAPH));
    analytics_summary_label_ =
        make_text_label(card, QString::fromStdString(analytics_snapshot), "analyticsSummaryLabel", arial(13),
                        TEXT_PRIMARY, PANEL_PARAGRAPH);
    layout->addWidget(analytics_summary_label_);
    return card;
}

void SnapshotPanel::render_snapshot(const OfficialSnapshot& snapshot, const FetchState& fetch,
                                    const std::string& menu_game, const std::string& analytics_snapshot,
                                    const std::string& analytics_game) {
    const std::string game =
        snapshot.current_snapshot_game.empty() ? menu_game : snapshot.current_snapshot_game;
    snapshot_meta_label_->setText(QString::fromStdString(meta_text(snapshot, fetch)));
    latest_result_note_->setVisible(snapshot.latest_result_missing && !fetch.in_progress);
    hero_game_label_->setText(QString::fromStdString(game));
    render_badge(snapshot.current_site_time, fetch);
    render_fetch_state(fetch, game);
    const bool failed = !fetch.in_progress && fetch.outcome == FetchState::Outcome::Failed;
    hero_headline_label_->setText(
        QString::fromStdString(!snapshot.current_headline.empty() ? snapshot.current_headline
                               : failed                           ? game + " official data unavailable"
                                        : menu_game + " official headline loading..."));
    if (!snapshot.current_offer_label.empty()) {
        hero_offer_label_->setText(QString::fromStdString(snapshot.current_offer_label));
        hero_offer_label_->setStyleSheet(label_css(OFFER_BACKGROUND, ACCENT_GOLD, 12, 12, true, "5px 10px"));
    } else {
        hero_offer_label_->setText("Official offer not exposed in public page markup");
        hero_offer_label_->setStyleSheet(
            label_css(OFFER_MISSING_BACKGROUND, TEXT_MUTED, 12, 12, true, "5px 10px"));
    }
    // "Refreshing" only while a fetch runs: after a failure nothing is on its way.
    hero_schedule_label_->setText(QString::fromStdString(
        !snapshot.current_draw_schedule.empty() ? snapshot.current_draw_schedule
        : failed ? std::string("Draw schedule unavailable until the official pages load.")
                 : std::string("Refreshing draw schedule and entry timing from The Lott...")));
    render_hero_numbers(snapshot.current_latest_numbers, game);
    play_url_ = snapshot.current_play_url;
    how_to_play_url_ = snapshot.current_how_to_play_url;
    results_url_ = snapshot.current_results_url;
    open_play_button_->setEnabled(!play_url_.empty());
    open_rules_button_->setEnabled(!how_to_play_url_.empty());
    open_results_button_->setEnabled(!results_url_.empty());
    analytics_summary_label_->setText(
        QString::fromStdString(analytics_card_text(snapshot, analytics_snapshot, analytics_game)));
}

// A fetch on its way, a failed or partial one, or data on show: the badge says which.
void SnapshotPanel::render_badge(const std::string& site_time, const FetchState& fetch) {
    QString text = "REFRESHING LIVE DATA";
    QString face = NOTICE_BACKGROUND;
    QString colour = ACCENT_GOLD;
    if (!fetch.in_progress && fetch.outcome == FetchState::Outcome::Failed) {
        text = "FETCH FAILED";
        face = ERROR_BACKGROUND;
        colour = ERROR_TEXT;
    } else if (!fetch.in_progress && fetch.outcome == FetchState::Outcome::Partial) {
        text = "PARTIAL LIVE DATA";
    } else if (!fetch.in_progress && (!site_time.empty() || fetch.outcome == FetchState::Outcome::Ok)) {
        text = "LIVE OFFICIAL SNAPSHOT";
        face = LIVE_BADGE_BACKGROUND;
        colour = LIVE_BADGE_TEXT;
    }
    hero_live_badge_->setText(text);
    hero_live_badge_->setStyleSheet(label_css(face, colour, 11, 11, true, "4px 10px"));
}

void SnapshotPanel::render_fetch_state(const FetchState& fetch, const std::string& game) {
    const bool shown = fetch.in_progress || fetch.outcome == FetchState::Outcome::Failed ||
                       fetch.outcome == FetchState::Outcome::Partial || !fetch.history_note.empty();
    fetch_frame_->setVisible(shown);
    if (!shown) {
        invalidate_upwards(fetch_frame_);
        return;
    }
    fetch_status_label_->setText(QString::fromStdString(fetch_status_text(fetch, game)));
    // The history note stands beside the fetch state: the data arrived, the workbook waits.
    const QString failure =
        QString::fromStdString(fetch.failure.empty() ? fetch.history_note : fetch.failure);
    // One line: the whole text stays in the tooltip and in Help.
    fetch_failure_label_->setText(fetch_failure_label_->fontMetrics().elidedText(
        failure, Qt::ElideRight, fetch_failure_label_->width()));
    fetch_failure_label_->setToolTip(plain_tooltip(failure));
    fetch_failure_label_->setVisible(!fetch.in_progress && !failure.isEmpty());
    fetch_progress_->setVisible(fetch.in_progress);
    retry_button_->setVisible(!fetch.in_progress);
    invalidate_upwards(fetch_frame_);
}

void SnapshotPanel::render_hero_numbers(const Numbers& numbers, const std::string& game) {
    clear_layout(hero_numbers_frame_->layout());
    const GameRules* rules = is_known_game(game) ? &game_rules(game) : nullptr;
    if (numbers.empty()) {
        auto* empty =
            make_text_label(hero_numbers_frame_,
                            "Latest result numbers will appear here when the official page exposes them.",
                            "heroNumbersEmpty", arial(12), TEXT_MUTED, PANEL_PARAGRAPH);
        add_shown(hero_numbers_frame_, empty);
        invalidate_upwards(hero_numbers_frame_);
        return;
    }
    const std::size_t main_count =
        rules ? std::min<std::size_t>(static_cast<std::size_t>(rules->main), numbers.size()) : numbers.size();
    const Numbers main(numbers.begin(), numbers.begin() + static_cast<long>(main_count));
    const Numbers rest(numbers.begin() + static_cast<long>(main_count), numbers.end());
    render_hero_number_group("Latest Numbers", main, LATEST_BALL_FACE);
    if (!rest.empty())
        render_hero_number_group(rules && rules->has_powerball() ? "Powerball" : "Supp", rest,
                                 BONUS_BALL_FACE);
    invalidate_upwards(hero_numbers_frame_);
}

void SnapshotPanel::render_hero_number_group(const QString& label, const Numbers& numbers,
                                             const QString& chip_colour) {
    auto* group = new QWidget(hero_numbers_frame_);
    group->setObjectName("heroNumberGroup");
    group->setProperty("groupLabel", label);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(
        make_text_label(group, label, "heroGroupLabel", arial(12, true), TEXT_MUTED, PANEL_LINE));
    // At most eight chips: they always fit one row of the hero card, so the row needs
    // no height-for-width (which Qt would not pass up through the snapshot panel).
    auto* chips = new ChipRow(group, numbers, 30, QColor(chip_colour));
    chips->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    chips->setFixedHeight(30);
    layout->addWidget(chips);
    add_shown(hero_numbers_frame_, group);
}

void SnapshotPanel::set_next_draw(const std::string& text) {
    next_draw_label_->setText(QString::fromStdString(text));
}

void SnapshotPanel::set_other_next_draws(const std::string& text) {
    other_draws_label_->setText(QString::fromStdString(text));
    other_draws_label_->setVisible(!text.empty());
}

}  // namespace bv::shell
