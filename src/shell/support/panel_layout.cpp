#include "shell/support/panel_layout.h"

#include <QLabel>
#include <QLayout>
#include <QScrollArea>

#include "shell/support/theme.h"

namespace bv::shell {

QLabel* make_panel_text(QWidget* parent, const QString& text, const char* name, const QFont& font,
                        const QString& colour, int wrap) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setStyleSheet(text_css(colour));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (wrap > 0)
        label->setWordWrap(true);
    return label;
}

QString plain_tooltip(const QString& text) {
    if (text.isEmpty())
        return text;
    return "<p style='white-space:pre-wrap'>" + text.toHtmlEscaped() + "</p>";
}

QScrollArea* make_panel_scroll(QWidget* parent, const char* name, const QString& face,
                               const QString& border) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    const QString edge = border.isEmpty() ? QString("none") : QString("1px solid %1").arg(border);
    scroll->setStyleSheet(QString("QScrollArea#%1 { background: %2; border: %3; }").arg(name, face, edge));
    return scroll;
}

QWidget* make_scroll_body(QScrollArea* scroll, const char* name) {
    auto* body = new QWidget(scroll);
    body->setObjectName(name);
    body->setStyleSheet(QString("#%1 { background: transparent; }").arg(name));
    scroll->setWidget(body);
    return body;
}

void invalidate_upwards(QWidget* widget) {
    for (QWidget* current = widget; current; current = current->parentWidget()) {
        if (current->layout())
            current->layout()->invalidate();
        current->updateGeometry();
        if (qobject_cast<QScrollArea*>(current))
            break;
    }
}

void add_shown(QWidget* frame, QWidget* child) {
    frame->layout()->addWidget(child);
    if (frame->isVisible())
        child->show();
}

}  // namespace bv::shell
