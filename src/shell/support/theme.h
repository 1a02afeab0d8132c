#pragma once

#include <string_view>

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;

namespace bv::shell {

// The named colours every window of the application draws with, each named for what it
// colours. No other file of the shell writes a colour out.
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
// Main-number chips: the snapshot's latest draw, the best line of a run and the other lines.
inline constexpr const char* LATEST_BALL_FACE = "#236a9f";
inline constexpr const char* BEST_LINE_BALL_FACE = "#1b6ea7";
inline constexpr const char* LINE_BALL_FACE = "#235b89";

// The application's controls: entries, option menus, check boxes, scroll bars, the
// selection and the face of a disabled button.
inline constexpr const char* CONTROL_BACKGROUND = "#1c2330";
inline constexpr const char* OPTION_MENU_BACKGROUND = "#1f2b3b";
inline constexpr const char* CONTROL_OUTLINE_HOVER = "#8fb3da";
inline constexpr const char* SELECTION_BACKGROUND = "#1f6aa5";
inline constexpr const char* TEXT_ON_SELECTION = "#ffffff";
inline constexpr const char* SCROLL_HANDLE = "#2b3440";
inline constexpr const char* SCROLL_HANDLE_HOVER = "#3d4756";
inline constexpr const char* BUTTON_DISABLED = "#1e2632";

// The edge between the main window's sidebar, snapshot panel, results and status bar.
inline constexpr const char* PANEL_BORDER = "#272c35";
inline constexpr const char* HEADER_PANEL_BORDER = "#4b4f57";
// The gold-edged cards: the sidebar's brand card and the snapshot's hero card.
inline constexpr const char* BRAND_CARD_BORDER = "#504124";
inline constexpr const char* HERO_CARD_BORDER = "#574522";

// Badges and tags of the snapshot and the results: live data, a notice (a fetch on its
// way, results of another game), a failure, and the jackpot offer.
inline constexpr const char* LIVE_BADGE_BACKGROUND = "#203650";
inline constexpr const char* LIVE_BADGE_TEXT = "#86dcff";
inline constexpr const char* NOTICE_BACKGROUND = "#41331f";
inline constexpr const char* ERROR_BACKGROUND = "#4a2327";
inline constexpr const char* ERROR_TEXT = "#ffb4b4";
inline constexpr const char* OFFER_BACKGROUND = "#2b331d";
inline constexpr const char* OFFER_MISSING_BACKGROUND = "#303641";
// The numbered steps of the empty results.
inline constexpr const char* TEXT_STEPS = "#d3dae4";

// The chart tabs of the snapshot panel.
inline constexpr const char* CHART_PANE_BORDER = "#2a3344";
inline constexpr const char* CHART_TAB_BAR = "#232a33";
inline constexpr const char* CHART_TAB = "#2e3540";
inline constexpr const char* CHART_TAB_HOVER = "#3e4756";

// The result cards of a run and their score badge, green, yellow or red by score.
inline constexpr const char* RESULT_CARD_BORDER = "#264462";
inline constexpr const char* SCORE_BADGE_BACKGROUND = "#2b3447";
inline constexpr const char* SCORE_HIGH = "#4caf50";
inline constexpr const char* SCORE_MID = "#fdd835";
inline constexpr const char* SCORE_LOW = "#ef5350";

// The sidebar's action buttons, a face and a hover face for each kind of action.
inline constexpr const char* BUTTON_SAVE = "#36506a";
inline constexpr const char* BUTTON_SAVE_HOVER = "#49627d";
inline constexpr const char* BUTTON_BROWSE = "#2f4057";
inline constexpr const char* BUTTON_BROWSE_HOVER = "#40526b";
inline constexpr const char* BUTTON_ACCOUNT = "#31445d";
inline constexpr const char* BUTTON_ACCOUNT_HOVER = "#425773";
inline constexpr const char* BUTTON_EXPORT = "#2f3c51";
inline constexpr const char* BUTTON_EXPORT_HOVER = "#415168";
inline constexpr const char* BUTTON_ONLINE = "#2d4156";
inline constexpr const char* BUTTON_ONLINE_HOVER = "#3f5771";
inline constexpr const char* BUTTON_RESTORE = "#385270";
inline constexpr const char* BUTTON_RESTORE_HOVER = "#4a688a";
// "Refresh" and "Help" under the sidebar's column.
inline constexpr const char* BUTTON_PINNED = "#263241";
inline constexpr const char* BUTTON_PINNED_HOVER = "#364557";
// A window's button that leaves without doing anything.
inline constexpr const char* BUTTON_DISMISS = "#425466";
inline constexpr const char* BUTTON_DISMISS_HOVER = "#516578";

// The secondary windows: their header card and cards, tab views, lists and tables.
inline constexpr const char* WINDOW_HEADER_BACKGROUND = "#1b2532";
inline constexpr const char* WINDOW_CARD_BORDER = "#2c3b4d";
inline constexpr const char* TAB_PANE_BACKGROUND = "#121a26";
inline constexpr const char* TAB_BAR_BACKGROUND = "#24344a";
inline constexpr const char* TAB_FACE = "#2a3344";
inline constexpr const char* TAB_HOVER = "#38465c";
inline constexpr const char* LANE_ITEM_BACKGROUND = "#152234";
inline constexpr const char* LANE_ITEM_BORDER = "#24384d";
inline constexpr const char* PILL_SAVED_BACKGROUND = "#27341e";
inline constexpr const char* PILL_CHECKS_BACKGROUND = "#1a3044";
inline constexpr const char* LIST_BACKGROUND = "#101722";
inline constexpr const char* TABLE_ROW_ALT = "#131d2c";
inline constexpr const char* TABLE_GRID = "#223042";
inline constexpr const char* TABLE_HEADER_BACKGROUND = "#1a2433";
inline constexpr const char* TABLE_SELECTION = "#2f4057";
inline constexpr const char* INVALID_ENTRY_BORDER = "#e0605a";
inline constexpr const char* ACCESS_FRAME_BACKGROUND = "#161c27";
inline constexpr const char* ACCESS_FRAME_BORDER = "#314055";
inline constexpr const char* TEXT_NOTE = "#c5cfda";

// The splash shown while the program starts.
inline constexpr const char* SPLASH_BACKGROUND = "#0c1622";
inline constexpr const char* SPLASH_CARD_BACKGROUND = "#111c2a";
inline constexpr const char* SPLASH_CARD_BORDER = "#2a3f59";
inline constexpr const char* SPLASH_PROGRESS_TRACK = "#1c2a3a";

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

// A style sheet from a template that names theme colours as @NAME (the names above, so
// "color: @TEXT_MUTED;"); every other character is kept as it is.
QString themed(std::string_view css_template);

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
