#include "shell/widgets/option_menu.h"

#include <QWheelEvent>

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

}  // namespace bv::shell
