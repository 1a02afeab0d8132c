#include "shell/support/window_support.h"

#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayoutItem>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "maintenance/release_info.h"
#include "shell/support/theme.h"
#include "shell/support/timers.h"
#include "shell/support/ui_images.h"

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

QFrame* make_card(QWidget* parent, const QString& object_name, const QString& face, int radius,
                  const QString& border) {
    auto* card = new QFrame(parent);
    card->setObjectName(object_name);
    card->setStyleSheet(frame_css(object_name, face, radius, border));
    return card;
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
    layout->addWidget(
        make_text_label(header, intro, intro_name, arial(13), TEXT_MUTED, 700, Qt::AlignHCenter), 0,
        Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (QPushButton* button : buttons)
        row->addWidget(button, 1);
    layout->addLayout(row);
}

QLabel* make_image_label(QWidget* parent, UiImageCache& images, const std::string& file_name, int size) {
    auto pixmap = images.load_ui_image(file_name, QSize(size, size));
    if (!pixmap)
        return nullptr;
    auto* label = new QLabel(parent);
    label->setObjectName("imageLabel");
    label->setPixmap(*pixmap);
    label->setFixedSize(size, size);
    label->setStyleSheet("background: transparent;");
    return label;
}

QLabel* make_text_label(QWidget* parent, const QString& text, const QString& object_name, const QFont& font,
                        const QString& colour, int wrap, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    // Texts often carry outside data (pages, feeds, names): never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(object_name);
    label->setFont(font);
    label->setStyleSheet(text_css(colour));
    label->setAlignment(alignment | Qt::AlignVCenter);
    if (wrap > 0) {
        label->setWordWrap(true);
        // A centred block keeps its wrap width, so its height is measured for the width
        // it is drawn at; a left-aligned one may narrow with its window.
        if (alignment & Qt::AlignHCenter) {
            label->setFixedWidth(wrap);
        } else {
            label->setMaximumWidth(wrap);
        }
    }
    return label;
}

QPushButton* make_window_button(QWidget* parent, UiImageCache& images, const QString& text,
                                const QString& object_name, int height, int radius, int font_size,
                                const QString& face, const QString& hover, const QString& text_colour,
                                const std::string& icon_file) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    button->setFixedHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    // Return presses the focused button, as in a dialog.
    button->setAutoDefault(true);
    button->setStyleSheet(button_css(face, hover, text_colour, radius, font_size, false));
    if (!icon_file.empty()) {
        if (auto pixmap = images.load_ui_image(icon_file, QSize(18, 18))) {
            button->setIcon(QIcon(*pixmap));
            button->setIconSize(QSize(18, 18));
        }
    }
    return button;
}

QScrollArea* make_scroll_list(QWidget* parent, const QString& object_name, const QString& face,
                              const QString& border, QWidget** content) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(object_name);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    const QString edge = border.isEmpty() ? QString("none") : QString("1px solid %1").arg(border);
    scroll->setStyleSheet(QString("QScrollArea#%1 { background: %2; border: %3; border-radius: 10px; }")
                              .arg(object_name, face, edge));
    auto* body = new QWidget(scroll);
    body->setObjectName(object_name + "Body");
    body->setStyleSheet(QString("#%1Body { background: transparent; }").arg(object_name));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addStretch(1);
    scroll->setWidget(body);
    scroll->viewport()->setStyleSheet("background: transparent;");
    *content = body;
    return scroll;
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
