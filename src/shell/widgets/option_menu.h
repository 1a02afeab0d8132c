#pragma once

#include <QComboBox>

class QWheelEvent;

namespace bv::shell {

// An option menu that the mouse wheel changes only once it has the keyboard focus (a click
// or Tab), so a wheel turned to scroll the sidebar passes under it to the sidebar.
class OptionMenu : public QComboBox {
    Q_OBJECT

public:
    explicit OptionMenu(QWidget* parent);

protected:
    void wheelEvent(QWheelEvent* event) override;
    // The theme draws the menu's frame without the arrow block (which squared its rounded
    // corner); the arrow is drawn here instead.
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace bv::shell
