#include "shell/support/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace bv::shell {

void apply_dark_theme(QApplication& app) {
    app.setStyle(QStyleFactory::create("Fusion"));
    QPalette palette;
    const QColor window(APP_BACKGROUND);
    const QColor base("#1c2330");
    const QColor text(TEXT_PRIMARY);
    const QColor accent("#1f6aa5");
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(PANEL_BACKGROUND));
    palette.setColor(QPalette::ToolTipBase, QColor(CARD_BACKGROUND));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(TEXT_MUTED));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor("#24344a"));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor("#ffffff"));
    palette.setColor(QPalette::Link, QColor(ACCENT_CYAN));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, QColor("#ffffff"));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(TEXT_MUTED));
    }
    app.setPalette(palette);
    app.setFont(arial(13));
    app.setStyleSheet(
        QString(
            "QComboBox { background: #1f2b3b; color: %1; border: 1px solid %3;"
            " border-radius: 8px; padding: 4px 26px 4px 10px; min-height: 22px; }"
            "QComboBox:hover { border-color: #8fb3da; }"
            "QComboBox:focus { border: 2px solid %4; padding: 3px 25px 3px 9px; }"
            // The arrow block stays inside the rounded frame instead of squaring its corner.
            "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
            " width: 20px; border: none; background: transparent; }"
            "QComboBox QAbstractItemView { background: #1c2330; color: %1;"
            " selection-background-color: #1f6aa5; }"
            "QCheckBox { color: %1; spacing: 8px; }"
            "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid %3;"
            " border-radius: 3px; background: #1c2330; }"
            "QCheckBox::indicator:checked { background: %4; border-color: %4; }"
            "QCheckBox:focus { outline: none; }"
            "QCheckBox::indicator:focus { border: 2px solid %4; }"
            "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
            "QScrollBar::handle:vertical { background: #2b3440; border-radius: 4px; min-height: 24px; }"
            "QScrollBar::handle:vertical:hover { background: #3d4756; }"
            "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
            "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"
            "QProgressBar { background: #1c2330; border: none; border-radius: 8px; }"
            "QProgressBar::chunk { background: #1f6aa5; border-radius: 7px; }"
            "QLineEdit, QTextEdit, QPlainTextEdit { background: #1c2330; color: %1;"
            " border: 1px solid %3; border-radius: 8px; padding: 4px; lineedit-password-character: 42; }"
            "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid %4; padding: 3px; }"
            "QPushButton:focus, QToolButton:focus { border: 2px solid %4; }"
            "QTabBar::tab:focus { border: 2px solid %4; }"
            "QAbstractItemView:focus { border: 1px solid %4; }"
            "QToolTip { color: %1; background: %2; border: 1px solid #36465d; }")
            .arg(TEXT_PRIMARY, CARD_BACKGROUND, CONTROL_OUTLINE, FOCUS_RING));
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
               "QPushButton:disabled { color: %7; background: #1e2632; }")
        .arg(face, hover, text_colour)
        .arg(radius)
        .arg(arial_css(pixel_size, true), left_aligned ? "left" : "center", TEXT_MUTED, focus_ring_for(face));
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
