#include "shell/windows/number_check_window.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/odds.h"
#include "shell/support/screen_fit.h"
#include "shell/support/theme.h"
#include "shell/support/ui_images.h"
#include "shell/support/widget_factories.h"
#include "shell/support/window_support.h"

namespace bv::shell {

namespace {

// As many numbers as the game draws, spread over its range: 7 for Powerball.
QString example_numbers(const GameRules& rules) {
    QStringList numbers;
    for (int i = 1; i <= rules.main; ++i)
        numbers << QString::number((i * rules.range + rules.main / 2) / (rules.main + 1));
    return "Example: " + numbers.join(", ");
}

}  // namespace

NumberCheckWindow::NumberCheckWindow(QWidget* owner, UiImageCache& images, const std::string& game_name,
                                     const GameRules& rules)
    : QWidget(owner), images_(images), game_name_(game_name), rules_(rules) {
    setObjectName("numberCheckWindow");
    init_secondary_window(this, app_title() + " Number Check", 520, 430, 520, 430, false);
    close_on_escape(this);
    body_ = make_window_body(this);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    build_header(body_);
    main_entry_ = add_entry("Main Numbers", "mainNumbersEntry", example_numbers(rules_));
    if (rules_.has_powerball())
        powerball_entry_ = add_entry("Powerball", "powerballEntry", "Example: 15");
    layout->addWidget(make_text_label(this, QString::fromStdString(line_odds_text(game_name_)),
                                      "checkOddsLabel", arial(11), TEXT_MUTED, {Wrap::AtMost, 488}));
    layout->addStretch(1);
    build_buttons();
    // The odds of every division follow the entries; the window grows to show them whole.
    setFixedHeight(std::max(430, body_->sizeHint().height()));
    apply_window_icon();
    show();
    bring_to_front();
    main_entry_->setFocus(Qt::OtherFocusReason);
}

void NumberCheckWindow::build_header(QWidget* parent) {
    auto* header = make_header_card(parent);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(4);
    if (auto* image = make_image_label(header, images_, "match.png", 74))
        layout->addWidget(image, 0, Qt::AlignHCenter);
    layout->addWidget(make_text_label(header, QString::fromStdString("Check My Numbers: " + game_name_),
                                      "checkTitleLabel", arial(20, true), TEXT_PRIMARY,
                                      {Wrap::None, 0, Qt::AlignCenter}));
    QStringList lines;
    lines << QString("Enter %1 main numbers between 1 and %2.").arg(rules_.main).arg(rules_.range);
    lines << "You can separate numbers with spaces or commas.";
    if (rules_.has_powerball()) {
        lines << QString("Add one Powerball number between 1 and %1.").arg(*rules_.powerball_range);
    } else {
        lines << "Supplementary numbers are drawn by The Lott and do not need to be entered.";
    }
    layout->addWidget(make_text_label(header, lines.join("\n"), "checkInstructions", arial(12), TEXT_DIM,
                                      {Wrap::Exactly, 420, Qt::AlignCenter}),
                      0, Qt::AlignHCenter);
    parent->layout()->addWidget(header);
}

QLineEdit* NumberCheckWindow::add_entry(const QString& label, const QString& object_name,
                                        const QString& placeholder) {
    body_->layout()->addWidget(
        make_text_label(this, label, object_name + "Label", arial(14, true), TEXT_PRIMARY));
    auto* entry = new QLineEdit(this);
    entry->setObjectName(object_name);
    entry->setPlaceholderText(placeholder);
    entry->setAccessibleName(label);
    entry->setFixedHeight(38);
    entry->setFont(arial(13));
    body_->layout()->addWidget(entry);
    return entry;
}

void NumberCheckWindow::build_buttons() {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* check = make_button(this, "Check Numbers", "checkNumbersSubmit",
                              {.face = ACCENT_CYAN,
                               .hover = ACCENT_CYAN_HOVER,
                               .text_colour = TEXT_ON_ACCENT,
                               .height = 40,
                               .radius = 14,
                               .font_size = 14});
    set_button_icon(check, images_, "match.png");
    auto* cancel = make_button(
        this, "Cancel", "checkCancelButton",
        {.face = BUTTON_DISMISS, .hover = BUTTON_DISMISS_HOVER, .height = 40, .radius = 14, .font_size = 14});
    check_button_ = check;
    connect(check, &QPushButton::clicked, this, [this] { submit(); });
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    row->addWidget(check, 1);
    row->addWidget(cancel, 1);
    static_cast<QVBoxLayout*>(body_->layout())->addLayout(row);
}

void NumberCheckWindow::submit() {
    if (checking_)
        return;
    const std::string powerball = powerball_entry_ ? powerball_entry_->text().toStdString() : std::string();
    emit check_requested(main_entry_->text().toStdString(), powerball);
}

void NumberCheckWindow::hold_while_checking() {
    checking_ = true;
    check_button_->setEnabled(false);
}

void NumberCheckWindow::keyPressEvent(QKeyEvent* event) {
    // The entries and buttons leave Return to their window, so it submits from anywhere.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        submit();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NumberCheckWindow::bring_to_front() {
    bring_window_to_front(this);
}

void NumberCheckWindow::apply_window_icon() {
    set_window_icon(this);
}

}  // namespace bv::shell
