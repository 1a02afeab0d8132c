#pragma once

#include <QColor>
#include <QWidget>

#include "common/records.h"

namespace bv::shell {

// A row of round number chips painted by one widget, wrapping onto further rows when
// narrow. A run shows hundreds of chips; one widget per row keeps it fast.
class ChipRow : public QWidget {
    Q_OBJECT
public:
    ChipRow(QWidget* parent, Numbers numbers, int diameter, const QColor& face, int spacing = 6);

    // Paints other numbers in another face, in the same widget.
    void show_numbers(Numbers numbers, const QColor& face);

    const Numbers& numbers() const { return numbers_; }
    QColor face() const { return face_; }
    int diameter() const { return diameter_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int chips_per_row(int width) const;

    Numbers numbers_;
    int diameter_;
    QColor face_;
    int spacing_;
};

}  // namespace bv::shell
