#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;

namespace bv::shell {

// The named colours every window of the application draws with.
inline constexpr const char* APP_BACKGROUND = "#121418";
inline constexpr const char* PANEL_BACKGROUND = "#1a1d23";
inline constexpr const char* HEADER_PANEL_BACKGROUND = "#2b2f36";
inline constexpr const char* CARD_BACKGROUND = "#141c2b";
inline constexpr const char* CARD_BACKGROUND_ALT = "#101827";
inline constexpr const char* ACCENT_GOLD = "#d8a44c";
inline constexpr const char* ACCENT_GOLD_HOVER = "#efb85c";
inline constexpr const char* ACCENT_CYAN = "#2ea8df";
inline constexpr const char* ACCENT_CYAN_HOVER = "#46b9f1";
inline constexpr const char* ACCENT_GREEN = "#23b26d";
inline constexpr const char* ACCENT_MUTED = "#3b4658";
inline constexpr const char* TEXT_PRIMARY = "#f4f2ee";
inline constexpr const char* TEXT_MUTED = "#9da8b8";
// Text on the gold, cyan and green faces: white on them is too faint to read.
inline constexpr const char* TEXT_ON_ACCENT = "#16120b";
// The edge of entries, option menus and check boxes, and the ring of the focused control;
// both stand out from every panel face.
inline constexpr const char* CONTROL_OUTLINE = "#5b7fa8";
inline constexpr const char* FOCUS_RING = "#2ea8df";
// The quieter faces: secondary buttons, the cancel and delete buttons, and soft texts.
inline constexpr const char* BUTTON_SECONDARY = "#24344a";
inline constexpr const char* BUTTON_SECONDARY_HOVER = "#314660";
inline constexpr const char* BUTTON_CANCEL = "#31465f";
inline constexpr const char* BUTTON_CANCEL_HOVER = "#425a77";
inline constexpr const char* BUTTON_DANGER = "#5a2b2b";
inline constexpr const char* BUTTON_DANGER_HOVER = "#6f3737";
inline constexpr const char* BUTTON_SIGN_OUT = "#6a3940";
inline constexpr const char* BUTTON_SIGN_OUT_HOVER = "#7d4950";
inline constexpr const char* TEXT_SOFT = "#d8dee8";
inline constexpr const char* TEXT_DIM = "#aeb6bf";
inline constexpr const char* CARD_BORDER = "#39465a";
inline constexpr const char* CARD_BORDER_ALT = "#36465d";
inline constexpr const char* ENTRY_BACKGROUND = "#0f1724";
inline constexpr const char* ENTRY_BORDER = "#2f4054";
// A win: gold text on a dark gold face.
inline constexpr const char* WIN_TEXT = "#f0cc82";
inline constexpr const char* WIN_BACKGROUND = "#3a2d16";

// Supplementary and Powerball chips: one face wherever a bonus ball is drawn.
inline constexpr const char* BONUS_BALL_FACE = "#a73030";

inline constexpr const char* APP_SIZE = "1340x820";
inline constexpr int APP_WIDTH = 1340;
inline constexpr int APP_HEIGHT = 820;
inline constexpr int APP_MIN_WIDTH = 1180;
inline constexpr int APP_MIN_HEIGHT = 720;
inline constexpr int STARTUP_SPLASH_MIN_MS = 1800;
inline constexpr int CHART_TAB_POLL_MS = 120;

// Fusion with a dark palette and a dark-blue accent, Arial as the default font.
void apply_dark_theme(QApplication& app);

// Arial at a pixel size, so that sizes match on every screen density.
QFont arial(int pixel_size, bool bold = false);
// The same as a style-sheet "font" value.
QString arial_css(int pixel_size, bool bold = false);

// A rounded frame style for one object name, so the look does not leak into children.
QString frame_css(const QString& object_name, const QString& face, int radius, const QString& border = {});
// A rounded push button with a hover face; the text anchored left when `left_aligned`.
QString button_css(const QString& face, const QString& hover, const QString& text_colour, int radius,
                   int pixel_size, bool left_aligned);
// A label with its own face and text colour (badges, tags, chips).
QString label_css(const QString& face, const QString& text_colour, int radius, int pixel_size, bool bold,
                  const QString& padding = {});
// A transparent label in a text colour.
QString text_css(const QString& text_colour);

}  // namespace bv::shell
