#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QScrollArea;
class QWidget;

namespace bv::shell {

// A plain-text label anchored top left; word-wrapped when `wrap` is above 0, at the
// width the layout gives (which the panels keep near `wrap`: a maximum width below it
// would make Qt's height-for-width undercount the lines).
QLabel* make_panel_text(QWidget* parent, const QString& text, const char* name, const QFont& font,
                        const QString& colour, int wrap = 0);
// A tooltip that shows `text` as it is written: Qt takes a tooltip that looks like markup
// for rich text, so outside text (a service's message, say) is escaped first.
QString plain_tooltip(const QString& text);
// A vertically scrolling area with its own face and optional 1-pixel border.
QScrollArea* make_panel_scroll(QWidget* parent, const char* name, const QString& face, const QString& border);
// The transparent body of a scrolling area.
QWidget* make_scroll_body(QScrollArea* scroll, const char* name);
// A changed height-for-width (wrapped text, chip rows) is not passed up by Qt on its
// own, so the chain of layouts up to the scroll area is told explicitly.
void invalidate_upwards(QWidget* widget);
// Adds a widget to the frame's layout, shown at once when the frame is.
void add_shown(QWidget* frame, QWidget* child);

}  // namespace bv::shell
