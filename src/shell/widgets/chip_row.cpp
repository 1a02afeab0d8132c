#include "shell/widgets/chip_row.h"

#include <algorithm>

#include <QPainter>
#include <QStringList>

#include "shell/support/theme.h"

namespace bv::shell {

ChipRow::ChipRow(QWidget* parent, Numbers numbers, int diameter, const QColor& face, int spacing)
    : QWidget(parent), diameter_(diameter), spacing_(spacing) {
    setObjectName("chipRow");
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFont(arial(12, true));
    show_numbers(std::move(numbers), face);
}

void ChipRow::show_numbers(Numbers numbers, const QColor& face) {
    numbers_ = std::move(numbers);
    face_ = face;
    // The chips are painted, so a screen reader hears the numbers from here.
    QStringList spoken;
    for (const int number : numbers_)
        spoken << QString::number(number);
    setAccessibleName(spoken.join(", "));
    updateGeometry();
    update();
}

int ChipRow::chips_per_row(int width) const {
    return std::max(1, (width + spacing_) / (diameter_ + spacing_));
}

QSize ChipRow::sizeHint() const {
    const int count = static_cast<int>(numbers_.size());
    return {count == 0 ? 0 : (count * diameter_) + ((count - 1) * spacing_), diameter_};
}

QSize ChipRow::minimumSizeHint() const {
    return {diameter_, diameter_};
}

int ChipRow::heightForWidth(int width) const {
    const int count = static_cast<int>(numbers_.size());
    if (count == 0)
        return 0;
    const int rows = (count + chips_per_row(width) - 1) / chips_per_row(width);
    return (rows * diameter_) + ((rows - 1) * spacing_);
}

void ChipRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const int per_row = chips_per_row(width());
    const QColor text(TEXT_PRIMARY);
    for (int i = 0; i < static_cast<int>(numbers_.size()); ++i) {
        const int x = (i % per_row) * (diameter_ + spacing_);
        const int y = (i / per_row) * (diameter_ + spacing_);
        const QRect chip(x, y, diameter_, diameter_);
        painter.setPen(Qt::NoPen);
        painter.setBrush(face_);
        painter.drawEllipse(chip);
        painter.setPen(text);
        painter.drawText(chip, Qt::AlignCenter, QString::number(numbers_[static_cast<std::size_t>(i)]));
    }
}

}  // namespace bv::shell
