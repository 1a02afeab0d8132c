#include "shell/support/panel_layout.h"

#include <QLayout>
#include <QScrollArea>

namespace bv::shell {

QString plain_tooltip(const QString& text) {
    if (text.isEmpty())
        return text;
    return "<p style='white-space:pre-wrap'>" + text.toHtmlEscaped() + "</p>";
}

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

}  // namespace bv::shell
