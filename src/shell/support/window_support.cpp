#include "shell/support/window_support.h"

#include <algorithm>

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "maintenance/release_info.h"
#include "shell/support/screen_fit.h"
#include "shell/support/theme.h"
#include "shell/support/timers.h"
#include "shell/support/ui_images.h"
#include "shell/support/widget_factories.h"

namespace bv::shell {

void begin_wait_cursor(WaitKind kind) {
    QApplication::setOverrideCursor(kind == WaitKind::Blocking ? Qt::WaitCursor : Qt::BusyCursor);
}

void end_wait_cursor() {
    QApplication::restoreOverrideCursor();
}

QString app_title() {
    return QString::fromStdString(bv::get_app_display_name());
}

void init_secondary_window(QWidget* window, const QString& title, int width, int height, int min_width,
                           int min_height, bool resizable) {
    // A dialog-type window, the one kind the X11 platform ties to its owner
    // (WM_TRANSIENT_FOR), so a click on the owner never buries it; it stays modeless.
    window->setWindowFlags(Qt::Dialog | (resizable ? Qt::WindowMinMaxButtonsHint : Qt::WindowFlags()));
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    window->setWindowTitle(title);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(APP_BACKGROUND));
    window->setPalette(palette);
    if (resizable) {
        window->resize(width, height);
        window->setMinimumSize(min_width, min_height);
    } else {
        window->setFixedSize(width, height);
    }
    keep_on_screen(window);
}

namespace {

constexpr const char* PLACED_PROPERTY = "bvPlacedOverOwner";

QWidget* owner_window(const QWidget* window) {
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

// The X11 window manager reads the tie to the owner (WM_TRANSIENT_FOR) only when the
// window is mapped, and a change of window flags gives the window a new native handle:
// so the handle is made and tied before every show().
void show_tied_to_owner(QWidget* window) {
    QWidget* owner = owner_window(window);
    if (owner) {
        owner->winId();
        window->winId();
        window->windowHandle()->setTransientParent(owner->windowHandle());
    }
    window->show();
}

void centre_over_owner(QWidget* window) {
    QWidget* owner = owner_window(window);
    if (!owner || window->property(PLACED_PROPERTY).toBool())
        return;
    window->setProperty(PLACED_PROPERTY, true);
    QRect frame = window->frameGeometry();
    QRect over = owner->frameGeometry();
    if (const QScreen* screen = owner->screen()) {
        // Centred over the part of the owner on its screen, and kept on that screen.
        const QRect area = screen->availableGeometry();
        if (over.intersects(area))
            over = over.intersected(area);
        frame.moveCenter(over.center());
        frame.moveLeft(
            std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
        frame.moveTop(
            std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
    } else {
        frame.moveCenter(over.center());
    }
    window->move(frame.topLeft());
}

}  // namespace

void bring_window_to_front(QWidget* window) {
    if (!window)
        return;
    centre_over_owner(window);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show_tied_to_owner(window);
    window->raise();
    window->activateWindow();
    window->setFocus(Qt::ActiveWindowFocusReason);
    QPointer<QWidget> guard(window);
    single_shot(window, std::chrono::milliseconds(BRING_TO_FRONT_MS), [guard] {
        if (!guard || !guard->isVisible())
            return;
        // Changing the flag re-creates the native window, which loses the activation
        // and the keyboard focus: give both back when the user had them here.
        const bool was_active = guard->isActiveWindow();
        QPointer<QWidget> focused = guard->focusWidget();
        guard->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        show_tied_to_owner(guard);
        if (!was_active)
            return;
        // After the events of the re-creation, which would undo an activation now.
        QTimer::singleShot(0, guard, [guard, focused] {
            guard->activateWindow();
            if (focused)
                focused->setFocus(Qt::ActiveWindowFocusReason);
        });
    });
}

namespace {

// Escape reaches the window once no control inside took it (an entry or a list leaves it).
class EscapeCloses : public QObject {
public:
    explicit EscapeCloses(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            window_->close();
            return true;
        }
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

void close_on_escape(QWidget* window) {
    window->installEventFilter(new EscapeCloses(window));
}

QFrame* make_header_card(QWidget* parent) {
    return make_card(parent, "headerCard", WINDOW_HEADER_BACKGROUND, 16, WINDOW_CARD_BORDER);
}

void fill_logo_header(QFrame* header, UiImageCache& images, QLabel* title, const QString& intro,
                      const QString& intro_name, const std::vector<QPushButton*>& buttons) {
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(18, 14, 18, 16);
    layout->setSpacing(6);
    if (auto* logo = make_image_label(header, images, "logo.png", 110))
        layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addWidget(make_text_label(header, intro, intro_name, arial(13), TEXT_MUTED,
                                      {Wrap::Exactly, 700, Qt::AlignCenter}),
                      0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (QPushButton* button : buttons)
        row->addWidget(button, 1);
    layout->addLayout(row);
}

void style_tab_view(QTabWidget* tabs, const QString& object_name) {
    tabs->setObjectName(object_name);
    tabs->setDocumentMode(false);
    tabs->tabBar()->setExpanding(false);
    tabs->setStyleSheet(
        themed(
            "QTabWidget#%1::pane { background: @TAB_PANE_BACKGROUND; border: 1px solid @TAB_BAR_BACKGROUND;"
            " border-radius: 10px; top: -1px; }"
            "QTabWidget#%1::tab-bar { alignment: left; }"
            "QTabWidget#%1 > QTabBar { background: @TAB_BAR_BACKGROUND; border-radius: 8px; }"
            "QTabWidget#%1 > QTabBar::tab { background: @TAB_FACE; color: @TEXT_PRIMARY; font: %2;"
            " padding: 7px 14px; margin: 3px 2px; border-radius: 7px; }"
            "QTabWidget#%1 > QTabBar::tab:hover { background: @TAB_HOVER; }"
            "QTabWidget#%1 > QTabBar::tab:selected { background: @ACCENT_GOLD; color: @TEXT_ON_ACCENT; }"
            "QTabWidget#%1 > QTabBar::tab:selected:hover { background: @ACCENT_GOLD_HOVER; }")
            .arg(object_name, arial_css(13, true)));
}

}  // namespace bv::shell
