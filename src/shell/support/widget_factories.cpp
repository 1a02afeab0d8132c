#include "shell/support/widget_factories.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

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

void put_icon(UiImageCache& images, QPushButton* button, const std::string& icon_file, int size) {
    if (auto pixmap = images.load_ui_image(icon_file, QSize(size, size))) {
        button->setIcon(QIcon(*pixmap));
        button->setIconSize(QSize(size, size));
    }
}

void connect_action(QPushButton* button, std::function<void()> action) {
    if (action)
        QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
}

}  // namespace

QWidget* make_icon_label(QWidget* parent, UiImageCache& images, const QString& text,
                         const std::string& icon_file, int icon_size, const QFont& font,
                         const QString& colour) {
    auto* row = new QWidget(parent);
    row->setObjectName("iconLabel");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (!icon_file.empty()) {
        if (auto pixmap = images.load_ui_image(icon_file, QSize(icon_size, icon_size))) {
            auto* icon = new QLabel(row);
            icon->setObjectName("iconImage");
            icon->setPixmap(*pixmap);
            icon->setFixedSize(icon_size, icon_size);
            icon->setStyleSheet("background: transparent;");
            layout->addWidget(icon);
        }
    }
    auto* label = new QLabel(row);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName("iconText");
    label->setFont(font);
    label->setStyleSheet(text_css(colour));
    layout->addWidget(label, 1);
    return row;
}

QWidget* make_sidebar_label(QWidget* parent, UiImageCache& images, const QString& text,
                            const std::string& icon_file) {
    return make_icon_label(parent, images, text, icon_file, 20, arial(14, true), TEXT_PRIMARY);
}

QPushButton* make_action_button(QWidget* parent, UiImageCache& images, const QString& text,
                                std::function<void()> action, const std::string& icon_file,
                                const QString& face, const QString& hover, const QString& text_colour) {
    auto* button = new QPushButton(text, parent);
    button->setFixedHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(true);
    button->setStyleSheet(button_css(
        face.isEmpty() ? QString(ACCENT_MUTED) : face, hover.isEmpty() ? QString(ACCENT_MUTED_HOVER) : hover,
        text_colour.isEmpty() ? QString(TEXT_PRIMARY) : text_colour, 14, 14, true));
    put_icon(images, button, icon_file, 20);
    connect_action(button, std::move(action));
    return button;
}

QPushButton* make_panel_button(QWidget* parent, UiImageCache& images, const QString& text,
                               std::function<void()> action, const std::string& icon_file) {
    auto* button = new QPushButton(text, parent);
    button->setFixedHeight(36);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(true);
    button->setStyleSheet(button_css(BUTTON_SECONDARY, BUTTON_SECONDARY_HOVER, TEXT_PRIMARY, 12, 13, false));
    put_icon(images, button, icon_file, 18);
    connect_action(button, std::move(action));
    return button;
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
