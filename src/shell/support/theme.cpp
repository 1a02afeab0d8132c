#include "shell/support/theme.h"

#include <string>

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QtGlobal>

namespace bv::shell {

namespace {

struct NamedColour {
    std::string_view name;
    const char* value;
};

// Every colour of the header by its name, for the style-sheet templates.
constexpr NamedColour NAMED_COLOURS[] = {
    {"APP_BACKGROUND", APP_BACKGROUND},
    {"PANEL_BACKGROUND", PANEL_BACKGROUND},
    {"HEADER_PANEL_BACKGROUND", HEADER_PANEL_BACKGROUND},
    {"CARD_BACKGROUND", CARD_BACKGROUND},
    {"CARD_BACKGROUND_ALT", CARD_BACKGROUND_ALT},
    {"ACCENT_GOLD", ACCENT_GOLD},
    {"ACCENT_GOLD_HOVER", ACCENT_GOLD_HOVER},
    {"ACCENT_CYAN", ACCENT_CYAN},
    {"ACCENT_CYAN_HOVER", ACCENT_CYAN_HOVER},
    {"ACCENT_GREEN", ACCENT_GREEN},
    {"TEXT_PRIMARY", TEXT_PRIMARY},
    {"TEXT_MUTED", TEXT_MUTED},
    {"TEXT_ON_ACCENT", TEXT_ON_ACCENT},
    {"CONTROL_OUTLINE", CONTROL_OUTLINE},
    {"FOCUS_RING", FOCUS_RING},
    {"BUTTON_SECONDARY", BUTTON_SECONDARY},
    {"BUTTON_SECONDARY_HOVER", BUTTON_SECONDARY_HOVER},
    {"BUTTON_CANCEL", BUTTON_CANCEL},
    {"BUTTON_CANCEL_HOVER", BUTTON_CANCEL_HOVER},
    {"BUTTON_DANGER", BUTTON_DANGER},
    {"BUTTON_DANGER_HOVER", BUTTON_DANGER_HOVER},
    {"BUTTON_SIGN_OUT", BUTTON_SIGN_OUT},
    {"BUTTON_SIGN_OUT_HOVER", BUTTON_SIGN_OUT_HOVER},
    {"TEXT_SOFT", TEXT_SOFT},
    {"TEXT_DIM", TEXT_DIM},
    {"CARD_BORDER", CARD_BORDER},
    {"CARD_BORDER_ALT", CARD_BORDER_ALT},
    {"ENTRY_BACKGROUND", ENTRY_BACKGROUND},
    {"ENTRY_BORDER", ENTRY_BORDER},
    {"WIN_TEXT", WIN_TEXT},
    {"WIN_BACKGROUND", WIN_BACKGROUND},
    {"BONUS_BALL_FACE", BONUS_BALL_FACE},
    {"LATEST_BALL_FACE", LATEST_BALL_FACE},
    {"BEST_LINE_BALL_FACE", BEST_LINE_BALL_FACE},
    {"LINE_BALL_FACE", LINE_BALL_FACE},
    {"CONTROL_BACKGROUND", CONTROL_BACKGROUND},
    {"OPTION_MENU_BACKGROUND", OPTION_MENU_BACKGROUND},
    {"CONTROL_OUTLINE_HOVER", CONTROL_OUTLINE_HOVER},
    {"SELECTION_BACKGROUND", SELECTION_BACKGROUND},
    {"TEXT_ON_SELECTION", TEXT_ON_SELECTION},
    {"SCROLL_HANDLE", SCROLL_HANDLE},
    {"SCROLL_HANDLE_HOVER", SCROLL_HANDLE_HOVER},
    {"BUTTON_DISABLED", BUTTON_DISABLED},
    {"PANEL_BORDER", PANEL_BORDER},
    {"HEADER_PANEL_BORDER", HEADER_PANEL_BORDER},
    {"BRAND_CARD_BORDER", BRAND_CARD_BORDER},
    {"HERO_CARD_BORDER", HERO_CARD_BORDER},
    {"LIVE_BADGE_BACKGROUND", LIVE_BADGE_BACKGROUND},
    {"LIVE_BADGE_TEXT", LIVE_BADGE_TEXT},
    {"NOTICE_BACKGROUND", NOTICE_BACKGROUND},
    {"ERROR_BACKGROUND", ERROR_BACKGROUND},
    {"ERROR_TEXT", ERROR_TEXT},
    {"OFFER_BACKGROUND", OFFER_BACKGROUND},
    {"OFFER_MISSING_BACKGROUND", OFFER_MISSING_BACKGROUND},
    {"TEXT_STEPS", TEXT_STEPS},
    {"CHART_PANE_BORDER", CHART_PANE_BORDER},
    {"CHART_TAB_BAR", CHART_TAB_BAR},
    {"CHART_TAB", CHART_TAB},
    {"CHART_TAB_HOVER", CHART_TAB_HOVER},
    {"RESULT_CARD_BORDER", RESULT_CARD_BORDER},
    {"SCORE_BADGE_BACKGROUND", SCORE_BADGE_BACKGROUND},
    {"SCORE_HIGH", SCORE_HIGH},
    {"SCORE_MID", SCORE_MID},
    {"SCORE_LOW", SCORE_LOW},
    {"BUTTON_SAVE", BUTTON_SAVE},
    {"BUTTON_SAVE_HOVER", BUTTON_SAVE_HOVER},
    {"BUTTON_BROWSE", BUTTON_BROWSE},
    {"BUTTON_BROWSE_HOVER", BUTTON_BROWSE_HOVER},
    {"BUTTON_ACCOUNT", BUTTON_ACCOUNT},
    {"BUTTON_ACCOUNT_HOVER", BUTTON_ACCOUNT_HOVER},
    {"BUTTON_EXPORT", BUTTON_EXPORT},
    {"BUTTON_EXPORT_HOVER", BUTTON_EXPORT_HOVER},
    {"BUTTON_ONLINE", BUTTON_ONLINE},
    {"BUTTON_ONLINE_HOVER", BUTTON_ONLINE_HOVER},
    {"BUTTON_RESTORE", BUTTON_RESTORE},
    {"BUTTON_RESTORE_HOVER", BUTTON_RESTORE_HOVER},
    {"BUTTON_PINNED", BUTTON_PINNED},
    {"BUTTON_PINNED_HOVER", BUTTON_PINNED_HOVER},
    {"BUTTON_DISMISS", BUTTON_DISMISS},
    {"BUTTON_DISMISS_HOVER", BUTTON_DISMISS_HOVER},
    {"WINDOW_HEADER_BACKGROUND", WINDOW_HEADER_BACKGROUND},
    {"WINDOW_CARD_BORDER", WINDOW_CARD_BORDER},
    {"TAB_PANE_BACKGROUND", TAB_PANE_BACKGROUND},
    {"TAB_BAR_BACKGROUND", TAB_BAR_BACKGROUND},
    {"TAB_FACE", TAB_FACE},
    {"TAB_HOVER", TAB_HOVER},
    {"LANE_ITEM_BACKGROUND", LANE_ITEM_BACKGROUND},
    {"LANE_ITEM_BORDER", LANE_ITEM_BORDER},
    {"PILL_SAVED_BACKGROUND", PILL_SAVED_BACKGROUND},
    {"PILL_CHECKS_BACKGROUND", PILL_CHECKS_BACKGROUND},
    {"LIST_BACKGROUND", LIST_BACKGROUND},
    {"TABLE_ROW_ALT", TABLE_ROW_ALT},
    {"TABLE_GRID", TABLE_GRID},
    {"TABLE_HEADER_BACKGROUND", TABLE_HEADER_BACKGROUND},
    {"TABLE_SELECTION", TABLE_SELECTION},
    {"INVALID_ENTRY_BORDER", INVALID_ENTRY_BORDER},
    {"ACCESS_FRAME_BACKGROUND", ACCESS_FRAME_BACKGROUND},
    {"ACCESS_FRAME_BORDER", ACCESS_FRAME_BORDER},
    {"TEXT_NOTE", TEXT_NOTE},
    {"SPLASH_BACKGROUND", SPLASH_BACKGROUND},
    {"SPLASH_CARD_BACKGROUND", SPLASH_CARD_BACKGROUND},
    {"SPLASH_CARD_BORDER", SPLASH_CARD_BORDER},
    {"SPLASH_PROGRESS_TRACK", SPLASH_PROGRESS_TRACK},
};

const char* colour_named(std::string_view name) {
    for (const auto& colour : NAMED_COLOURS) {
        if (colour.name == name)
            return colour.value;
    }
    return nullptr;
}

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

QString themed(std::string_view css_template) {
    std::string css;
    css.reserve(css_template.size());
    std::size_t at = 0;
    while (at < css_template.size()) {
        const std::size_t mark = css_template.find('@', at);
        css.append(css_template.substr(at, mark - at));
        if (mark == std::string_view::npos)
            break;
        std::size_t end = mark + 1;
        while (end < css_template.size() && is_name_char(css_template[end]))
            ++end;
        const std::string_view name = css_template.substr(mark + 1, end - mark - 1);
        if (const char* value = colour_named(name)) {
            css.append(value);
        } else {
            // Qt would drop the rule in silence; the warning fails the tests that draw it.
            qWarning("No theme colour is named \"%.*s\"", static_cast<int>(name.size()), name.data());
            css.append(css_template.substr(mark, end - mark));
        }
        at = end;
    }
    return QString::fromStdString(css);
}

void apply_dark_theme(QApplication& app) {
    app.setStyle(QStyleFactory::create("Fusion"));
    QPalette palette;
    const QColor text(TEXT_PRIMARY);
    palette.setColor(QPalette::Window, QColor(APP_BACKGROUND));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(CONTROL_BACKGROUND));
    palette.setColor(QPalette::AlternateBase, QColor(PANEL_BACKGROUND));
    palette.setColor(QPalette::ToolTipBase, QColor(CARD_BACKGROUND));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(TEXT_MUTED));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(BUTTON_SECONDARY));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(TEXT_ON_SELECTION));
    palette.setColor(QPalette::Link, QColor(ACCENT_CYAN));
    palette.setColor(QPalette::Highlight, QColor(SELECTION_BACKGROUND));
    palette.setColor(QPalette::HighlightedText, QColor(TEXT_ON_SELECTION));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(TEXT_MUTED));
    }
    app.setPalette(palette);
    app.setFont(arial(13));
    app.setStyleSheet(themed(
        "QComboBox { background: @OPTION_MENU_BACKGROUND; color: @TEXT_PRIMARY;"
        " border: 1px solid @CONTROL_OUTLINE; border-radius: 8px; padding: 4px 26px 4px 10px; min-height: "
        "22px; }"
        "QComboBox:hover { border-color: @CONTROL_OUTLINE_HOVER; }"
        "QComboBox:focus { border: 2px solid @FOCUS_RING; padding: 3px 25px 3px 9px; }"
        // The arrow block stays inside the rounded frame instead of squaring its corner.
        "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
        " width: 20px; border: none; background: transparent; }"
        "QComboBox QAbstractItemView { background: @CONTROL_BACKGROUND; color: @TEXT_PRIMARY;"
        " selection-background-color: @SELECTION_BACKGROUND; }"
        "QCheckBox { color: @TEXT_PRIMARY; spacing: 8px; }"
        "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid @CONTROL_OUTLINE;"
        " border-radius: 3px; background: @CONTROL_BACKGROUND; }"
        "QCheckBox::indicator:checked { background: @FOCUS_RING; border-color: @FOCUS_RING; }"
        "QCheckBox:focus { outline: none; }"
        "QCheckBox::indicator:focus { border: 2px solid @FOCUS_RING; }"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: @SCROLL_HANDLE; border-radius: 4px; min-height: 24px; }"
        "QScrollBar::handle:vertical:hover { background: @SCROLL_HANDLE_HOVER; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"
        "QProgressBar { background: @CONTROL_BACKGROUND; border: none; border-radius: 8px; }"
        "QProgressBar::chunk { background: @SELECTION_BACKGROUND; border-radius: 7px; }"
        "QLineEdit, QTextEdit, QPlainTextEdit { background: @CONTROL_BACKGROUND; color: @TEXT_PRIMARY;"
        " border: 1px solid @CONTROL_OUTLINE; border-radius: 8px; padding: 4px; lineedit-password-character: "
        "42; }"
        "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid @FOCUS_RING; padding: "
        "3px; }"
        "QPushButton:focus, QToolButton:focus { border: 2px solid @FOCUS_RING; }"
        "QTabBar::tab:focus { border: 2px solid @FOCUS_RING; }"
        "QAbstractItemView:focus { border: 1px solid @FOCUS_RING; }"
        "QToolTip { color: @TEXT_PRIMARY; background: @CARD_BACKGROUND; border: 1px solid @CARD_BORDER_ALT; "
        "}"));
}

QFont arial(int pixel_size, bool bold) {
    QFont font("Arial");
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    return font;
}

QString arial_css(int pixel_size, bool bold) {
    return QString("%1 %2px \"Arial\"").arg(bold ? "bold" : "normal").arg(pixel_size);
}

QString frame_css(const QString& object_name, const QString& face, int radius, const QString& border) {
    const QString edge = border.isEmpty() ? QString("none") : QString("1px solid %1").arg(border);
    return QString("#%1 { background: %2; border: %3; border-radius: %4px; }")
        .arg(object_name, face, edge)
        .arg(radius);
}

namespace {

// The cyan ring is lost on the bright accent faces; a light ring shows around them instead.
QString focus_ring_for(const QString& face) {
    for (const char* accent : {ACCENT_GOLD, ACCENT_CYAN, ACCENT_GREEN}) {
        if (face.compare(QString(accent), Qt::CaseInsensitive) == 0)
            return TEXT_PRIMARY;
    }
    return FOCUS_RING;
}

}  // namespace

QString button_css(const QString& face, const QString& hover, const QString& text_colour, int radius,
                   int pixel_size, bool left_aligned) {
    return QString(
               "QPushButton { background: %1; color: %3; border: none; border-radius: %4px; font: %5;"
               " text-align: %6; padding: 0 12px; }"
               "QPushButton:hover { background: %2; }"
               "QPushButton:focus { border: 2px solid %8; }"
               "QPushButton:disabled { color: %7; background: %9; }")
        .arg(face, hover, text_colour)
        .arg(radius)
        .arg(arial_css(pixel_size, true), left_aligned ? "left" : "center", TEXT_MUTED, focus_ring_for(face),
             BUTTON_DISABLED);
}

QString label_css(const QString& face, const QString& text_colour, int radius, int pixel_size, bool bold,
                  const QString& padding) {
    return QString("QLabel { background: %1; color: %2; border-radius: %3px; font: %4; padding: %5; }")
        .arg(face, text_colour)
        .arg(radius)
        .arg(arial_css(pixel_size, bold), padding.isEmpty() ? QString("0") : padding);
}

QString text_css(const QString& text_colour) {
    return QString("QLabel { background: transparent; color: %1; }").arg(text_colour);
}

}  // namespace bv::shell
