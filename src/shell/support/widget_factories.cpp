#include "shell/support/widget_factories.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "shell/support/theme.h"
#include "shell/support/ui_images.h"

namespace bv::shell {
namespace {

constexpr const char* RETIRED_WIDGETS = "retiredWidgets";

// The hidden holder under `window` where cleared widgets wait for their deletion.
QWidget* retired_widgets(QWidget* window) {
    auto* retired = window->findChild<QWidget*>(RETIRED_WIDGETS, Qt::FindDirectChildrenOnly);
    if (!retired) {
        retired = new QWidget(window);
        retired->setObjectName(RETIRED_WIDGETS);
        retired->hide();
    }
    return retired;
}

QString edge_css(const char* border) {
    return *border ? QString("1px solid %1").arg(border) : QString("none");
}

}  // namespace

QLabel* make_text_label(QWidget* parent, const QString& text, const QString& object_name, const QFont& font,
                        const QString& colour, const TextOptions& options) {
    auto* label = new QLabel(parent);
    // Texts often carry outside data (pages, feeds, names): never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(object_name);
    label->setFont(font);
    label->setStyleSheet(text_css(colour));
    label->setAlignment(options.alignment);
    label->setWordWrap(options.wrap != Wrap::None);
    if (options.wrap == Wrap::AtMost)
        label->setMaximumWidth(options.width);
    if (options.wrap == Wrap::Exactly) {
        label->setFixedWidth(options.width);
        // A layout would give it the height for its slot's width; the size hint is measured
        // at its own width.
        QSizePolicy policy = label->sizePolicy();
        policy.setHeightForWidth(false);
        label->setSizePolicy(policy);
    }
    return label;
}

QWidget* make_icon_label(QWidget* parent, UiImageCache& images, const QString& text,
                         const std::string& icon_file, int icon_size, const QFont& font,
                         const QString& colour) {
    auto* row = new QWidget(parent);
    row->setObjectName("iconLabel");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (!icon_file.empty()) {
        if (auto* icon = make_image_label(row, images, icon_file, icon_size)) {
            icon->setObjectName("iconImage");
            layout->addWidget(icon);
        }
    }
    layout->addWidget(make_text_label(row, text, "iconText", font, colour), 1);
    return row;
}

QWidget* make_sidebar_label(QWidget* parent, UiImageCache& images, const QString& text,
                            const std::string& icon_file) {
    return make_icon_label(parent, images, text, icon_file, 20, arial(14, true), TEXT_PRIMARY);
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

QPushButton* make_button(QWidget* parent, const QString& text, const QString& object_name,
                         const ButtonLook& look) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    button->setFixedHeight(look.height);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(true);
    button->setStyleSheet(
        button_css(look.face, look.hover, look.text_colour, look.radius, look.font_size, look.left_aligned));
    return button;
}

void set_button_icon(QPushButton* button, UiImageCache& images, const std::string& file_name, int size) {
    if (auto pixmap = images.load_ui_image(file_name, QSize(size, size))) {
        button->setIcon(QIcon(*pixmap));
        button->setIconSize(QSize(size, size));
    }
}

QFrame* make_card(QWidget* parent, const QString& object_name, const QString& face, int radius,
                  const QString& border) {
    auto* card = new QFrame(parent);
    card->setObjectName(object_name);
    card->setStyleSheet(frame_css(object_name, face, radius, border));
    return card;
}

QScrollArea* make_scroll_area(QWidget* parent, const QString& object_name, const QString& body_name,
                              const ScrollLook& look) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(object_name);
    set_up_scroll_area(scroll, body_name, look);
    return scroll;
}

QWidget* set_up_scroll_area(QScrollArea* scroll, const QString& body_name, const ScrollLook& look) {
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QString("QScrollArea#%1 { background: %2; border: %3; border-radius: %4px; }")
                              .arg(scroll->objectName(), look.face, edge_css(look.border))
                              .arg(look.radius));
    auto* body = new QWidget(scroll);
    body->setObjectName(body_name);
    body->setStyleSheet(QString("#%1 { background: transparent; }").arg(body_name));
    scroll->setWidget(body);
    return body;
}

QVBoxLayout* make_card_column(QWidget* body) {
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    column->addStretch(1);
    return column;
}

void clear_layout(QLayout* layout) {
    if (!layout)
        return;
    QWidget* retired = nullptr;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            if (!retired)
                retired = retired_widgets(widget->window());
            widget->hide();
            widget->setParent(retired);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clear_layout(inner);
        }
        delete item;
    }
}

}  // namespace bv::shell
