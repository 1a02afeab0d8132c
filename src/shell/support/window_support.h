#pragma once

#include <string>
#include <vector>

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace bv::shell {

class UiImageCache;

// How long a window brought to the front stays above every other window.
inline constexpr int BRING_TO_FRONT_MS = 250;

// Masked entries show "*" for every character, whatever the style's own mask.
inline constexpr const char* MASKED_ENTRY_CSS = "QLineEdit { lineedit-password-character: 42; }";

// The application title that every secondary window and message box carries.
QString app_title();

// Makes `window` a secondary window of its parent's window: a modeless frame of its own
// that the window manager keeps above that window, gone (and its QPointer cleared) once
// closed.
void init_secondary_window(QWidget* window, const QString& title, int width, int height, int min_width,
                           int min_height, bool resizable);

// Raises the window, moves the keyboard focus into it and keeps it on top for
// BRING_TO_FRONT_MS, so it is not lost behind the main window. The first time, it opens
// centred over its owner's window; it stays tied to that window (transient for it), so
// the window manager keeps it above the owner.
void bring_window_to_front(QWidget* window);

// Escape closes the window from any of its controls.
void close_on_escape(QWidget* window);

// The header card every secondary window opens with.
QFrame* make_header_card(QWidget* parent);

// Lays out a header card that opens on the logo: the logo, the title, the intro text
// (object name `intro_name`) centred under it, and the buttons in one row sharing its
// width. The title and the buttons are the window's; make them children of `header`.
void fill_logo_header(QFrame* header, UiImageCache& images, QLabel* title, const QString& intro,
                      const QString& intro_name, const std::vector<QPushButton*>& buttons);

// The tab view look shared by the vault and help windows: tabs at the left.
void style_tab_view(QTabWidget* tabs, const QString& object_name);

// The application's one wait cursor for work the user can feel. Waits nest: each
// begin_wait_cursor() is ended by one end_wait_cursor(), and the cursor returns when
// the last wait has ended.
enum class WaitKind {
    Blocking,    // the GUI thread does the work: the window cannot answer meanwhile
    Background,  // a worker does it and the window stays usable
};
void begin_wait_cursor(WaitKind kind);
void end_wait_cursor();

// A wait on the GUI thread for the lifetime of the scope, ended on every way out of it.
class WaitCursorScope {
public:
    WaitCursorScope() { begin_wait_cursor(WaitKind::Blocking); }
    ~WaitCursorScope() { end_wait_cursor(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

}  // namespace bv::shell
