#include "shell/widgets/result_card.h"

#include <QHBoxLayout>
#include <QLabel>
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
        return "#4caf50";
    if (score >= 60)
        return "#fdd835";
    return "#ef5350";
}

bool ResultCard::is_best_title(const std::string& title) {
    return bv::to_lower_ascii(title).find("best") != std::string::npos;
}

QString ResultCard::style_sheet() {
    return QString(
               "QFrame#resultCard { background: %1; border: 1px solid #264462; border-radius: 16px; }"
               "QFrame#bestResultCard { background: %2; border: 1px solid %3; border-radius: 16px; }"
               "QLabel#cardTitle { background: transparent; color: %4; font: %5; }"
               "QLabel#bonusLabel { background: transparent; color: %4; font: %6; }"
               "QLabel#cardNote { background: transparent; color: %10; font: %11; }"
               "QLabel#scoreBadge { background: #2b3447; border-radius: 12px; padding: 4px 10px; font: %6; }"
               "QLabel#scoreBadge[band=\"high\"] { color: %7; }"
               "QLabel#scoreBadge[band=\"mid\"] { color: %8; }"
               "QLabel#scoreBadge[band=\"low\"] { color: %9; }")
        .arg(CARD_BACKGROUND, CARD_BACKGROUND_ALT, ACCENT_GOLD, TEXT_PRIMARY, arial_css(16, true),
             arial_css(12, true), score_color(80), score_color(60), score_color(0))
        .arg(TEXT_MUTED, arial_css(12, false));
}

ResultCard::ResultCard(QWidget* parent, const std::string& title, const Numbers& numbers,
                       std::optional<int> score, const std::string& bonus_label, const Numbers& bonus_numbers,
                       const std::string& note)
    : QFrame(parent) {
    const bool best = is_best_title(title);
    setObjectName(best ? "bestResultCard" : "resultCard");
    setAccessibleName(QString::fromStdString(title));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(10);

    auto* title_row = new QHBoxLayout;
    auto* title_label = new QLabel(QString::fromStdString(title), this);
    title_label->setTextFormat(Qt::PlainText);
    title_label->setObjectName("cardTitle");
    title_row->addWidget(title_label);
    title_row->addStretch(1);
    if (score) {
        auto* badge = new QLabel(QString("Score %1%").arg(*score), this);
        badge->setTextFormat(Qt::PlainText);
        badge->setObjectName("scoreBadge");
        badge->setProperty("band", score_band(*score));
        title_row->addWidget(badge);
    }
    layout->addLayout(title_row);
    layout->addWidget(new ChipRow(this, numbers, 32, QColor(best ? "#1b6ea7" : "#235b89")));

    if (!bonus_numbers.empty()) {
        auto* bonus_row = new QHBoxLayout;
        bonus_row->setSpacing(8);
        auto* label = new QLabel(QString::fromStdString(bonus_label) + ":", this);
        label->setTextFormat(Qt::PlainText);
        label->setObjectName("bonusLabel");
        label->setMinimumHeight(32);
        bonus_row->addWidget(label);
        bonus_row->addWidget(new ChipRow(this, bonus_numbers, 32, QColor("#a73030")), 1);
        layout->addLayout(bonus_row);
    }
    if (!note.empty()) {
        auto* label = new QLabel(QString::fromStdString(note), this);
        label->setObjectName("cardNote");
        // One short line: unwrapped, so laying out twenty system cards measures no text twice.
        layout->addWidget(label);
    }
}

}  // namespace bv::shell
