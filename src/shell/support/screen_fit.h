#pragma once

#include <QMargins>
#include <QRect>

class QScrollArea;
class QWidget;

namespace bv::shell {

// The part of the screen a window may use: the available area (without panels and docks)
// of the screen it is on, else of its owner's screen, else of the primary screen.
QRect available_area(const QWidget* window);

// The frame the window manager draws around a window. Before a window is first framed
// this is not known, so its owner's frame stands in for it.
QMargins frame_margins(const QWidget* window);

// Makes a window, frame included, fit the available area: its minimum (and for a fixed
// window its fixed) size never asks for more than the area, a larger size shrinks to it,
// and a window the application placed moves in where its frame reaches past the area.
// A maximised or full-screen window keeps its size and place, the window manager's.
void fit_to_screen(QWidget* window);

// Fits the window now, whenever it is shown or moves to another screen, and once the
// window manager has framed it (which it does only after the window is mapped).
void keep_on_screen(QWidget* window);

// A frameless scroll area that shows `body` at the area's full size, and scrolls it where
// the area is smaller than the body's minimum.
QScrollArea* make_body_scroll(QWidget* parent, QWidget* body);

// Gives a window a scrolling body and returns it: the window's content goes into the
// body, so a window that the screen makes smaller than its form can still reach every
// control. The body fills the window whenever the window is large enough.
QWidget* make_window_body(QWidget* window);

}  // namespace bv::shell
