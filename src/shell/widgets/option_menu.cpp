#include "shell/widgets/option_menu.h"

#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include "shell/support/theme.h"

namespace bv::shell {

OptionMenu::OptionMenu(QWidget* parent) : QComboBox(parent) {
    // No focus from the wheel itself: otherwise the first turn over the menu would take it.
    setFocusPolicy(Qt::StrongFocus);
}

void OptionMenu::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        // Ignored, the event goes on to the parents: the scroll area scrolls.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void OptionMenu::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(isEnabled() ? TEXT_PRIMARY : TEXT_MUTED));
    pen.setWidthF(1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const QPointF centre(width() - 16.0, height() / 2.0);
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(-4.0, -2.0));
    chevron.lineTo(centre + QPointF(0.0, 2.0));
    chevron.lineTo(centre + QPointF(4.0, -2.0));
    painter.drawPath(chevron);
}

}  // namespace bv::shell
