#pragma once

#include <QString>

class QWidget;

namespace bv::shell {

// A tooltip that shows `text` as it is written: Qt takes a tooltip that looks like markup
// for rich text, so outside text (a service's message, say) is escaped first.
QString plain_tooltip(const QString& text);
// A changed height-for-width (wrapped text, chip rows) is not passed up by Qt on its
// own, so the chain of layouts up to the scroll area is told explicitly.
void invalidate_upwards(QWidget* widget);
// Adds a widget to the frame's layout, shown at once when the frame is.
void add_shown(QWidget* frame, QWidget* child);

}  // namespace bv::shell
