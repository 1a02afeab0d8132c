#include "shell/panels/results_area.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "shell/support/panel_layout.h"
#include "shell/support/theme.h"
#include "shell/support/widget_factories.h"
#include "shell/support/window_support.h"
#include "shell/widgets/result_card.h"

namespace bv::shell {

ResultsArea::ResultsArea(QWidget* parent, UiImageCache& images) : QScrollArea(parent), images_(images) {
    setObjectName("resultsScroll");
    // As wide as the window leaves it at its least size: on a smaller screen the window
    // scrolls sideways rather than cut the cards.
    setMinimumWidth(360);
    results_frame_ =
        set_up_scroll_area(this, "resultsFrame", {.face = PANEL_BACKGROUND, .border = PANEL_BORDER});
    results_frame_->setStyleSheet(results_frame_->styleSheet() + ResultCard::style_sheet());
    results_layout_ = new QVBoxLayout(results_frame_);
    results_layout_->setContentsMargins(18, 18, 18, 18);
    results_layout_->setSpacing(12);
    results_layout_->addStretch(1);
}

namespace {

// What a shown widget can be reused as; widgets without it (the welcome card) are not.
constexpr const char* REUSE_KIND = "reuseKind";

QString titled_kind(const char* kind, const std::string& title, const std::string& icon_file) {
    return QString("%1\n%2\n%3").arg(kind, QString::fromStdString(title), QString::fromStdString(icon_file));
}

}  // namespace

ResultsArea::Rebuild::Rebuild(ResultsArea& area) : area_(area) {
    area_.begin_rebuild();
}

ResultsArea::Rebuild::~Rebuild() {
    area_.end_rebuild();
}

void ResultsArea::clear() {
    // Deleted at once rather than moved to the retired widgets: nothing in the results
    // area starts an action, and a move between style sheets repolishes every card.
    const auto children = results_frame_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        delete child;
    reusable_.clear();
    // What comes next starts at its top, not at the old run's scroll position.
    verticalScrollBar()->setValue(0);
}

void ResultsArea::begin_rebuild() {
    setUpdatesEnabled(false);
    reusable_.clear();
    // The game label is kept apart: the new run sets it again, and making a new one
    // would lay the whole results column out at once.
    for (QWidget* child : results_frame_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        results_layout_->removeWidget(child);
        if (child != results_game_label_)
            reusable_.emplace_back(child);
    }
    verticalScrollBar()->setValue(0);
}

void ResultsArea::end_rebuild() {
    for (const auto& widget : reusable_)
        delete widget.data();
    reusable_.clear();
    if (results_game_label_ && results_layout_->indexOf(results_game_label_) < 0)
        delete results_game_label_.data();
    // The children's order is the stacking and accessibility order: it follows the
    // display order again, whichever widgets were reused.
    for (int index = 0; index < results_layout_->count(); ++index) {
        if (QWidget* widget = results_layout_->itemAt(index)->widget())
            widget->raise();
    }
    setUpdatesEnabled(true);
}

QWidget* ResultsArea::take_reusable(const QString& kind) {
    for (auto it = reusable_.begin(); it != reusable_.end(); ++it) {
        if (*it && (*it)->property(REUSE_KIND).toString() == kind) {
            QWidget* widget = it->data();
            reusable_.erase(it);
            return widget;
        }
    }
    return nullptr;
}

void ResultsArea::append(QWidget* widget) {
    results_layout_->insertWidget(results_layout_->count() - 1, widget);
    if (results_frame_->isVisible())
        widget->show();
}

void ResultsArea::show_empty_state() {
    clear();
    auto* card = make_card(results_frame_, "emptyStateCard", CARD_BACKGROUND, 18, CARD_BORDER_ALT);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(22, 20, 22, 22);
    layout->setSpacing(10);
    auto* title = make_icon_label(card, images_, "Ready For The Next Draw?", "star.png", 24, arial(22, true),
                                  TEXT_PRIMARY);
    // At the smallest window the results column is narrower than this title on one line.
    title->findChild<QLabel*>("iconText")->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(
        make_text_label(card, "Generate picks, check your numbers, or scan the latest official snapshot.",
                        "emptyStateLine", arial(14), TEXT_MUTED, PANEL_PARAGRAPH));
    layout->addWidget(make_text_label(
        card, "1. Pick a game\n2. Generate or check a line\n3. Review heat, overdue, and trend tabs",
        "emptyStateSteps", arial(13), TEXT_STEPS, PANEL_LINE));
    append(card);
}

void ResultsArea::add_section(const std::string& title, const std::string& icon_file) {
    const QString kind = titled_kind("heading", title, icon_file);
    if (QWidget* heading = take_reusable(kind))
        return append(heading);
    auto* heading = make_icon_label(results_frame_, images_, QString::fromStdString(title), icon_file, 22,
                                    arial(18, true), TEXT_PRIMARY);
    heading->setObjectName("sectionHeading");
    heading->setProperty("title", QString::fromStdString(title));
    heading->setProperty(REUSE_KIND, kind);
    append(heading);
}

void ResultsArea::add_result_card(const std::string& title, const Numbers& numbers, std::optional<int> score,
                                  const std::string& bonus_label, const Numbers& bonus_numbers,
                                  const std::string& note) {
    if (auto* card = static_cast<ResultCard*>(take_reusable("result"))) {
        card->show_line(title, numbers, score, bonus_label, bonus_numbers, note);
        return append(card);
    }
    auto* card = new ResultCard(results_frame_, title, numbers, score, bonus_label, bonus_numbers, note);
    card->setProperty(REUSE_KIND, "result");
    append(card);
}

void ResultsArea::set_results_game(const std::string& results_game, const std::string& selected_game) {
    if (results_game.empty()) {
        delete results_game_label_.data();
        return;
    }
    if (!results_game_label_) {
        results_game_label_ = new QLabel(results_frame_);
        results_game_label_->setObjectName("resultsGameLabel");
        results_game_label_->setTextFormat(Qt::PlainText);
        results_game_label_->setWordWrap(true);
        results_game_label_->setFont(arial(13, true));
        if (results_frame_->isVisible())
            results_game_label_->show();
    }
    if (results_layout_->indexOf(results_game_label_) < 0)
        results_layout_->insertWidget(0, results_game_label_);
    const QString game = QString::fromStdString(results_game);
    const bool stale = results_game != selected_game;
    // A style sheet set again repolishes the label even when it is the same.
    const bool restyle = results_game_label_->styleSheet().isEmpty() ||
                         results_game_label_->property("stale").toBool() != stale;
    results_game_label_->setProperty("stale", stale);
    if (stale) {
        results_game_label_->setText(
            QString("These results are for %1. The game menu now shows %2; saving and "
                    "exporting still use %1.")
                .arg(game, QString::fromStdString(selected_game)));
        if (restyle)
            results_game_label_->setStyleSheet(
                label_css(NOTICE_BACKGROUND, ACCENT_GOLD, 10, 13, true, "8px 12px"));
    } else {
        results_game_label_->setText("Results for " + game);
        if (restyle)
            results_game_label_->setStyleSheet(label_css("transparent", TEXT_MUTED, 0, 13, true, "0px"));
    }
}

void ResultsArea::add_insight_card(const std::string& title, const std::string& body,
                                   const std::string& icon_file) {
    const QString kind = titled_kind("insight", title, icon_file);
    if (QWidget* card = take_reusable(kind)) {
        card->findChild<QLabel*>("insightBody")->setText(QString::fromStdString(body));
        return append(card);
    }
    auto* card = make_card(results_frame_, "insightCard", CARD_BACKGROUND, 14, CARD_BORDER_ALT);
    card->setProperty("title", QString::fromStdString(title));
    card->setAccessibleName(QString::fromStdString(title));
    card->setProperty(REUSE_KIND, kind);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(make_icon_label(card, images_, QString::fromStdString(title), icon_file, 22,
                                      arial(16, true), TEXT_PRIMARY));
    layout->addWidget(make_text_label(card, QString::fromStdString(body), "insightBody", arial(13), TEXT_SOFT,
                                      PANEL_PARAGRAPH));
    append(card);
}

}  // namespace bv::shell
