#pragma once

#include <string>

#include <QFont>
#include <QString>

#include "shell/support/theme.h"

class QFrame;
class QLabel;
class QLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace bv::shell {

class UiImageCache;

// One maker for each kind of widget the windows and panels share.

// How a text label wraps.
enum class Wrap {
    None,
    // At the width the layout gives. The panels keep their column near the width the text
    // is laid out for: a maximum width below it would make Qt's height-for-width undercount
    // the lines.
    ToLayout,
    // At `width` pixels at most; the label may narrow with its window.
    AtMost,
    // At exactly `width` pixels: a centred block narrower than its slot would be measured
    // for the slot's width and lose its lower lines.
    Exactly,
};

struct TextOptions {
    Wrap wrap = Wrap::None;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// The panels' texts sit at the top left of their slot, one line or wrapped.
inline constexpr TextOptions PANEL_LINE{Wrap::None, 0, Qt::AlignLeft | Qt::AlignTop};
inline constexpr TextOptions PANEL_PARAGRAPH{Wrap::ToLayout, 0, Qt::AlignLeft | Qt::AlignTop};

// A transparent label that shows its text as plain text, in a font and a text colour.
QLabel* make_text_label(QWidget* parent, const QString& text, const QString& object_name, const QFont& font,
                        const QString& colour, const TextOptions& options = {});

// A text with its icon on the left (no icon when the file is missing).
QWidget* make_icon_label(QWidget* parent, UiImageCache& images, const QString& text,
                         const std::string& icon_file, int icon_size, const QFont& font,
                         const QString& colour);
// A section label of the sidebar: icon 20 by 20, Arial 14 bold.
QWidget* make_sidebar_label(QWidget* parent, UiImageCache& images, const QString& text,
                            const std::string& icon_file);

// A label for a shipped image, or nullptr when the image cannot be loaded.
QLabel* make_image_label(QWidget* parent, UiImageCache& images, const std::string& file_name, int size);

// The look of a rounded push button in Arial bold; the defaults are the panels' quiet
// button.
struct ButtonLook {
    const char* face = BUTTON_SECONDARY;
    const char* hover = BUTTON_SECONDARY_HOVER;
    const char* text_colour = TEXT_PRIMARY;
    int height = 36;
    int radius = 12;
    int font_size = 13;
    bool left_aligned = false;
};

// A rounded push button. Return presses it when it has the focus, as in a dialog.
QPushButton* make_button(QWidget* parent, const QString& text, const QString& object_name,
                         const ButtonLook& look = {});
// Shows a shipped image left of the button's text; none when the image cannot be loaded.
void set_button_icon(QPushButton* button, UiImageCache& images, const std::string& file_name, int size = 18);

// A rounded frame with its own look; the style is scoped to the object name.
QFrame* make_card(QWidget* parent, const QString& object_name, const QString& face, int radius,
                  const QString& border);

// The face of a scrolling area; no edge when `border` is empty.
struct ScrollLook {
    const char* face = "transparent";
    const char* border = "";
    int radius = 0;
};

// A vertically scrolling area whose widget() is a transparent body named `body_name`.
QScrollArea* make_scroll_area(QWidget* parent, const QString& object_name, const QString& body_name,
                              const ScrollLook& look = {});
// The same for a widget that is itself a scroll area; returns the body.
QWidget* set_up_scroll_area(QScrollArea* scroll, const QString& body_name, const ScrollLook& look);
// Lays `body` out as a column of cards: 10 pixels around and between them, the stretch last.
QVBoxLayout* make_card_column(QWidget* body);

// Empties the layout: its spacers go now, its widgets leave the screen at once and are
// deleted later, as a button among them may be running its own click. They wait under
// the layout's window, so nothing is left behind if the window goes first.
void clear_layout(QLayout* layout);

}  // namespace bv::shell
