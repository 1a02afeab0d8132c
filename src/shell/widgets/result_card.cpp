#include "shell/widgets/result_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "common/text.h"
#include "shell/support/theme.h"
#include "shell/widgets/chip_row.h"

namespace bv::shell {
namespace {

const char* score_band(int score) {
    if (score >= 80)
        return "high";
    if (score >= 60)
        return "mid";
    return "low";
}

}  // namespace

QString ResultCard::score_color(int score) {
    if (score >= 80)
        return SCORE_HIGH;
    if (score >= 60)
        return SCORE_MID;
    return SCORE_LOW;
}

bool ResultCard::is_best_title(const std::string& title) {
    return bv::to_lower_ascii(title).find("best") != std::string::npos;
}

QString ResultCard::style_sheet() {
    return themed(
               "QFrame#resultCard { background: @CARD_BACKGROUND; border: 1px solid @RESULT_CARD_BORDER;"
               " border-radius: 16px; }"
               "QFrame#bestResultCard { background: @CARD_BACKGROUND_ALT; border: 1px solid @ACCENT_GOLD;"
               " border-radius: 16px; }"
               "QLabel#cardTitle { background: transparent; color: @TEXT_PRIMARY; font: %1; }"
               "QLabel#bonusLabel { background: transparent; color: @TEXT_PRIMARY; font: %2; }"
               "QLabel#cardNote { background: transparent; color: @TEXT_MUTED; font: %3; }"
               "QLabel#scoreBadge { background: @SCORE_BADGE_BACKGROUND; border-radius: 12px;"
               " padding: 4px 10px; font: %2; }"
               "QLabel#scoreBadge[band=\"high\"] { color: @SCORE_HIGH; }"
               "QLabel#scoreBadge[band=\"mid\"] { color: @SCORE_MID; }"
               "QLabel#scoreBadge[band=\"low\"] { color: @SCORE_LOW; }")
        .arg(arial_css(16, true), arial_css(12, true), arial_css(12, false));
}

ResultCard::ResultCard(QWidget* parent, const std::string& title, const Numbers& numbers,
                       std::optional<int> score, const std::string& bonus_label, const Numbers& bonus_numbers,
                       const std::string& note)
    : QFrame(parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(16, 12, 16, 14);
    layout_->setSpacing(10);
    title_row_ = new QHBoxLayout;
    title_label_ = new QLabel(this);
    title_label_->setTextFormat(Qt::PlainText);
    title_label_->setObjectName("cardTitle");
    title_row_->addWidget(title_label_);
    title_row_->addStretch(1);
    layout_->addLayout(title_row_);
    chips_ = new ChipRow(this, {}, 32, QColor());
    layout_->addWidget(chips_);
    show_line(title, numbers, score, bonus_label, bonus_numbers, note);
}

void ResultCard::show_line(const std::string& title, const Numbers& numbers, std::optional<int> score,
                           const std::string& bonus_label, const Numbers& bonus_numbers,
                           const std::string& note) {
    const bool best = is_best_title(title);
    const QString name = best ? "bestResultCard" : "resultCard";
    if (objectName() != name) {
        setObjectName(name);
        // The style sheet picks the face by object name, matched only when polished.
        style()->unpolish(this);
        style()->polish(this);
    }
    setAccessibleName(QString::fromStdString(title));
    title_label_->setText(QString::fromStdString(title));
    chips_->show_numbers(numbers, QColor(best ? BEST_LINE_BALL_FACE : LINE_BALL_FACE));
    show_score(score);
    show_bonus(bonus_label, bonus_numbers);
    show_note(note);
}

void ResultCard::show_score(std::optional<int> score) {
    if (!score) {
        delete score_badge_;
        score_badge_ = nullptr;
        return;
    }
    if (!score_badge_) {
        score_badge_ = new QLabel(this);
        score_badge_->setTextFormat(Qt::PlainText);
        score_badge_->setObjectName("scoreBadge");
        title_row_->addWidget(score_badge_);
    }
    score_badge_->setText(QString("Score %1%").arg(*score));
    const QString band = score_band(*score);
    if (score_badge_->property("band").toString() != band) {
        score_badge_->setProperty("band", band);
        style()->unpolish(score_badge_);
        style()->polish(score_badge_);
    }
}

void ResultCard::show_bonus(const std::string& bonus_label, const Numbers& bonus_numbers) {
    if (bonus_numbers.empty()) {
        delete bonus_row_;
        delete bonus_label_;
        delete bonus_chips_;
        bonus_row_ = nullptr;
        bonus_label_ = nullptr;
        bonus_chips_ = nullptr;
        return;
    }
    if (!bonus_row_) {
        bonus_row_ = new QHBoxLayout;
        bonus_row_->setSpacing(8);
        bonus_label_ = new QLabel(this);
        bonus_label_->setTextFormat(Qt::PlainText);
        bonus_label_->setObjectName("bonusLabel");
        bonus_label_->setMinimumHeight(32);
        bonus_row_->addWidget(bonus_label_);
        bonus_chips_ = new ChipRow(this, {}, 32, QColor(BONUS_BALL_FACE));
        bonus_row_->addWidget(bonus_chips_, 1);
        // Under the numbers, above a note made earlier.
        layout_->insertLayout(2, bonus_row_);
    }
    bonus_label_->setText(QString::fromStdString(bonus_label) + ":");
    bonus_chips_->show_numbers(bonus_numbers, bonus_chips_->face());
}

void ResultCard::show_note(const std::string& note) {
    if (note.empty()) {
        delete note_label_;
        note_label_ = nullptr;
        return;
    }
    if (!note_label_) {
        note_label_ = new QLabel(this);
        note_label_->setObjectName("cardNote");
        // One short line: unwrapped, so laying out twenty system cards measures no text twice.
        layout_->addWidget(note_label_);
    }
    note_label_->setText(QString::fromStdString(note));
}

}  // namespace bv::shell
