#include "shell/support/screen_fit.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace bv::shell {
namespace {

const QWidget* owner_of(const QWidget* window) {
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

QMargins margins_of(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

int clamped(int start, int length, int area_start, int area_length) {
    return std::clamp(start, area_start, std::max(area_start, area_start + area_length - length));
}

// Fits on every show and change of screen, and once more when the window manager has
// framed the window; later moves are the user's, who may park a window half off screen.
class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget* window) : QObject(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        const QEvent::Type type = event->type();
        if (type == QEvent::Move && !framed_ && !margins_of(window).isNull()) {
            framed_ = true;
            fit_to_screen(window);
        } else if (type == QEvent::Show || type == QEvent::ScreenChangeInternal) {
            fit_to_screen(window);
        }
        return false;
    }

private:
    bool framed_ = false;
};

}  // namespace

QRect available_area(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen && owner_of(window))
        screen = owner_of(window)->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins frame_margins(const QWidget* window) {
    const QMargins own = margins_of(window);
    if (!own.isNull())
        return own;
    const QWidget* owner = owner_of(window);
    return owner && owner->isVisible() ? margins_of(owner) : own;
}

void fit_to_screen(QWidget* window) {
    if (!window->isWindow())
        return;
    const QRect area = available_area(window);
    if (area.isEmpty())
        return;
    const QMargins frame = frame_margins(window);
    const QSize room = area.marginsRemoved(frame).size();
    // Size limits are set only when they change: each change is sent to the platform.
    const QSize least = window->minimumSize().boundedTo(room);
    if (window->minimumSize() == window->maximumSize()) {
        if (least != window->maximumSize())
            window->setFixedSize(least);
    } else if (least != window->minimumSize()) {
        window->setMinimumSize(least);
    }
    // A maximised window's size and place are the window manager's; its limits stay ours,
    // as a minimum larger than the area would keep it from fitting the window in.
    if (window->isMaximized() || window->isFullScreen())
        return;
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    // A window the application never placed is the window manager's to place, inside.
    if (!window->testAttribute(Qt::WA_Moved))
        return;
    const QSize outer = window->size().grownBy(frame);
    const QPoint corner = window->pos();
    const QPoint inside(clamped(corner.x(), outer.width(), area.left(), area.width()),
                        clamped(corner.y(), outer.height(), area.top(), area.height()));
    if (inside != corner)
        window->move(inside);
}

void keep_on_screen(QWidget* window) {
    window->installEventFilter(new ScreenKeeper(window));
    fit_to_screen(window);
}

QScrollArea* make_body_scroll(QWidget* parent, QWidget* body) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName("windowScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The controls inside take the focus; the area scrolls to the one that has it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(body);
    return scroll;
}

QWidget* make_window_body(QWidget* window) {
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    body->setObjectName("windowBody");
    outer->addWidget(make_body_scroll(window, body));
    return body;
}

}  // namespace bv::shell
