#pragma once

#include <functional>
#include <string>

#include <QFont>
#include <QString>

class QLayout;
class QPushButton;
class QWidget;

namespace bv::shell {

class UiImageCache;

// A text with its icon on the left (no icon when the file is missing).
QWidget* make_icon_label(QWidget* parent, UiImageCache& images, const QString& text,
                         const std::string& icon_file, int icon_size, const QFont& font,
                         const QString& colour);
// A section label of the sidebar: icon 20 by 20, Arial 14 bold.
QWidget* make_sidebar_label(QWidget* parent, UiImageCache& images, const QString& text,
                            const std::string& icon_file);
// A full-width sidebar button, 40 high, its text anchored left; the colours default to
// the muted face.
QPushButton* make_action_button(QWidget* parent, UiImageCache& images, const QString& text,
                                std::function<void()> action, const std::string& icon_file,
                                const QString& face = {}, const QString& hover = {},
                                const QString& text_colour = {});
// A smaller button for panels and cards, 36 high.
QPushButton* make_panel_button(QWidget* parent, UiImageCache& images, const QString& text,
                               std::function<void()> action, const std::string& icon_file);
// Empties the layout: its spacers go now, its widgets leave the screen at once and are
// deleted later, as a button among them may be running its own click. They wait under
// the layout's window, so nothing is left behind if the window goes first.
void clear_layout(QLayout* layout);

}  // namespace bv::shell
