#include "shell/panels/sidebar.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common/errors.h"
#include "engine/game_rules.h"
#include "engine/prizes.h"
#include "shell/panels/access_card.h"
#include "shell/state/workspace_info.h"
#include "shell/support/theme.h"
#include "shell/support/ui_images.h"
#include "shell/support/widget_factories.h"
#include "shell/widgets/option_menu.h"

namespace bv::shell {
namespace {

// `spoken` is the heading above the menu, for screen readers.
QComboBox* make_menu(QWidget* parent, const char* name, const char* spoken,
                     const std::vector<std::string>& values) {
    auto* menu = new OptionMenu(parent);
    menu->setObjectName(name);
    menu->setAccessibleName(spoken);
    menu->setFont(arial(13));
    for (const auto& value : values)
        menu->addItem(QString::fromStdString(value));
    return menu;
}

// Values set from code must not look like the user's choice: only `activated`
// drives the change actions, and the blocker keeps any other listener quiet too.
void set_menu_values(QComboBox* menu, const std::vector<std::string>& values) {
    const QSignalBlocker blocker(menu);
    menu->clear();
    for (const auto& value : values)
        menu->addItem(QString::fromStdString(value));
}

void set_menu_value(QComboBox* menu, const std::string& value) {
    const QSignalBlocker blocker(menu);
    menu->setCurrentIndex(menu->findText(QString::fromStdString(value)));
}

int menu_number(const QComboBox* menu) {
    if (!menu)
        return 0;
    bool ok = false;
    const int value = menu->currentText().toInt(&ok);
    return ok ? value : 0;
}

QLabel* make_wrapped_label(QWidget* parent, const QString& text, const char* name, const QFont& font,
                           const QString& colour) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    label->setFont(font);
    label->setStyleSheet(text_css(colour));
    // Wrapped at the width the layout gives: the sidebar column keeps it near 220 pixels.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* make_rounded_button(QWidget* parent, const QString& text, const char* name, int height,
                                 int radius, const QString& face, const QString& hover) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(button_css(face, hover, TEXT_PRIMARY, radius, 13, false));
    return button;
}

}  // namespace

Sidebar::Sidebar(QWidget* parent, UiImageCache& images, const WorkspaceInfo& info,
                 const std::string& access_summary)
    : QFrame(parent) {
    setObjectName("sidebar");
    setFixedWidth(292);
    setStyleSheet(frame_css("sidebar", PANEL_BACKGROUND, 0, PANEL_BORDER));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("sidebarScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet("QScrollArea#sidebarScroll { background: transparent; }");
    // Not a stop of its own: Tab goes through its controls and it scrolls to each.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* body = new QWidget(scroll);
    body->setObjectName("sidebarBody");
    body->setStyleSheet("#sidebarBody { background: transparent; }");
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(8);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    layout->addWidget(build_brand_card(body, images));
    build_run_controls(body, layout, images);
    build_action_buttons(body, layout, images);
    access_card_ = new AccessCard(body, images, access_summary);
    layout->addWidget(access_card_);
    auto* release_label = make_wrapped_label(
        body,
        QString("Release v%1 | %2")
            .arg(QString::fromStdString(info.app_version), QString::fromStdString(info.platform_label)),
        "releaseLabel", arial(11, true), TEXT_MUTED);
    update_label_ = make_wrapped_label(body, QString::fromStdString(info.current_update_summary),
                                       "updateLabel", arial(11), TEXT_MUTED);
    layout->addWidget(release_label);
    layout->addWidget(update_label_);
    layout->addStretch(1);
    // Built after the column so Tab reaches the pinned row after the column's last control.
    outer->addWidget(build_pinned_row(images));
    update_cost();
}

QWidget* Sidebar::build_brand_card(QWidget* parent, UiImageCache& images) {
    auto* card = new QFrame(parent);
    card->setObjectName("brandCard");
    card->setStyleSheet(frame_css("brandCard", CARD_BACKGROUND, 16, BRAND_CARD_BORDER));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    brand_title_label_ = new QLabel("Ready for your next draw", card);
    brand_title_label_->setTextFormat(Qt::PlainText);
    brand_title_label_->setObjectName("brandTitleLabel");
    brand_title_label_->setFont(arial(12, true));
    brand_title_label_->setStyleSheet(text_css(ACCENT_GOLD));
    brand_title_label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(brand_title_label_);
    if (auto logo = images.load_ui_image("logo.png", QSize(152, 152))) {
        auto* image = new QLabel(card);
        image->setObjectName("brandLogo");
        image->setPixmap(*logo);
        image->setFixedSize(152, 152);
        image->setStyleSheet("background: transparent;");
        layout->addWidget(image, 0, Qt::AlignHCenter);
    }
    auto* tagline = new QLabel("Official data, sharper analytics, smarter picks.", card);
    tagline->setTextFormat(Qt::PlainText);
    tagline->setObjectName("brandTagline");
    tagline->setFont(arial(12));
    tagline->setStyleSheet(text_css(TEXT_MUTED));
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setWordWrap(true);
    tagline->setFixedWidth(184);
    layout->addWidget(tagline, 0, Qt::AlignHCenter);
    return card;
}

void Sidebar::build_run_controls(QWidget* parent, QVBoxLayout* layout, UiImageCache& images) {
    std::vector<std::string> games(GAME_NAMES.begin(), GAME_NAMES.end());
    layout->addWidget(make_sidebar_label(parent, images, "Choose Game", "game.png"));
    game_menu_ = make_menu(parent, "gameMenu", "Choose Game", games);
    layout->addWidget(game_menu_);

    layout->addWidget(make_sidebar_label(parent, images, "Prediction Lines", "numbers.png"));
    lines_menu_ = make_menu(parent, "linesMenu", "Prediction Lines", line_count_options());
    set_menu_value(lines_menu_, "2");
    layout->addWidget(lines_menu_);

    layout->addWidget(make_sidebar_label(parent, images, "System Size", "star.png"));
    systems_menu_ = make_menu(parent, "systemsMenu", "System Size", {"0"});
    layout->addWidget(systems_menu_);
    configure_system_game_options();
    set_menu_value(systems_menu_, get_default_system_size());

    layout->addWidget(make_sidebar_label(parent, images, "System Games", "numbers.png"));
    system_game_count_menu_ =
        make_menu(parent, "systemGameCountMenu", "System Games", system_count_options());
    set_menu_value(system_game_count_menu_, "2");
    layout->addWidget(system_game_count_menu_);

    system_only_checkbox_ = new QCheckBox("Systems Only Mode", parent);
    system_only_checkbox_->setObjectName("systemOnlyCheckBox");
    system_only_checkbox_->setFont(arial(13));
    layout->addWidget(system_only_checkbox_);

    cost_label_ = new QLabel("Generated Estimate: $0.00", parent);
    cost_label_->setTextFormat(Qt::PlainText);
    cost_label_->setObjectName("costLabel");
    cost_label_->setFont(arial(16, true));
    cost_label_->setStyleSheet(text_css(ACCENT_GOLD));
    layout->addWidget(cost_label_);

    connect(game_menu_, &QComboBox::activated, this, [this](int) { on_game_change(); });
    connect(lines_menu_, &QComboBox::activated, this, [this](int) { update_cost(); });
    connect(systems_menu_, &QComboBox::activated, this,
            [this](int) { on_system_size_change(systems_menu_->currentText()); });
    connect(system_game_count_menu_, &QComboBox::activated, this,
            [this](int) { on_system_count_change(system_game_count_menu_->currentText()); });
    connect(system_only_checkbox_, &QCheckBox::clicked, this, [this](bool) { update_cost(); });
}

void Sidebar::build_action_buttons(QWidget* parent, QVBoxLayout* layout, UiImageCache& images) {
    struct ButtonLook {
        const char* text;
        const char* icon;
        const char* face;
        const char* hover;
        const char* name;
        Action action;
    };
    // Each button answers Alt and its underlined letter; no two share one.
    const ButtonLook looks[] = {
        {"&Generate Picks", "generate.png", ACCENT_GOLD, ACCENT_GOLD_HOVER, "generateButton",
         Action::Generate},
        {"Check My &Numbers", "match.png", ACCENT_CYAN, ACCENT_CYAN_HOVER, "checkNumbersButton",
         Action::CheckNumbers},
        {"&Save Current Run", "export.png", BUTTON_SAVE, BUTTON_SAVE_HOVER, "saveRunButton", Action::SaveRun},
        {"My Line &Vault", "results.png", BUTTON_BROWSE, BUTTON_BROWSE_HOVER, "lineVaultButton",
         Action::OpenVault},
        {"&Account Access", "match.png", BUTTON_ACCOUNT, BUTTON_ACCOUNT_HOVER, "accountAccessButton",
         Action::AccountAccess},
        {"&Export Run CSV", "export.png", BUTTON_EXPORT, BUTTON_EXPORT_HOVER, "exportButton",
         Action::ExportCsv},
        {"Check for &Updates", "chart.png", BUTTON_ONLINE, BUTTON_ONLINE_HOVER, "updatesButton",
         Action::CheckUpdates},
        {"&Backup Workspace", "export.png", BUTTON_CANCEL, BUTTON_CANCEL_HOVER, "backupButton",
         Action::Backup},
        {"&Restore Backup", "export.png", BUTTON_RESTORE, BUTTON_RESTORE_HOVER, "restoreButton",
         Action::Restore},
        {"Draw &History", "results.png", BUTTON_BROWSE, BUTTON_BROWSE_HOVER, "drawHistoryButton",
         Action::DrawHistory},
        {"&Import History...", "export.png", BUTTON_CANCEL, BUTTON_CANCEL_HOVER, "importHistoryButton",
         Action::ImportHistory},
        {"Fill &Missing Draws", "chart.png", BUTTON_ONLINE, BUTTON_ONLINE_HOVER, "fillMissingDrawsButton",
         Action::FillMissingDraws},
        {"Backtest", "chart.png", BUTTON_BROWSE, BUTTON_BROWSE_HOVER, "backtestButton", Action::Backtest},
    };
    for (const auto& look : looks) {
        const bool accent = look.action == Action::Generate || look.action == Action::CheckNumbers;
        auto* button = make_action_button(
            parent, images, look.text, [this, action = look.action] { emit action_requested(action); },
            look.icon, look.face, look.hover, accent ? QString(TEXT_ON_ACCENT) : QString(TEXT_PRIMARY));
        button->setObjectName(look.name);
        layout->addWidget(button);
    }
}

// "Refresh" and "Help" stay under the scrolling column, so they are in reach at every
// window height rather than below the fold.
QWidget* Sidebar::build_pinned_row(UiImageCache& images) {
    auto* row = new QWidget(this);
    row->setObjectName("sidebarPinnedRow");
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(14, 8, 14, 12);
    row_layout->setSpacing(8);
    const std::pair<const char*, const char*> icons[] = {{"refreshButton", "chart.png"},
                                                         {"helpButton", "results.png"}};
    auto* refresh =
        make_rounded_button(row, "Re&fresh", icons[0].first, 40, 14, BUTTON_PINNED, BUTTON_PINNED_HOVER);
    auto* help =
        make_rounded_button(row, "He&lp", icons[1].first, 40, 14, BUTTON_PINNED, BUTTON_PINNED_HOVER);
    for (auto [button, icon] : {std::pair{refresh, icons[0].second}, std::pair{help, icons[1].second}}) {
        if (auto pixmap = images.load_ui_image(icon, QSize(18, 18))) {
            button->setIcon(QIcon(*pixmap));
            button->setIconSize(QSize(18, 18));
        }
        row_layout->addWidget(button, 1);
    }
    connect(refresh, &QPushButton::clicked, this, [this] { emit action_requested(Action::Refresh); });
    connect(help, &QPushButton::clicked, this, [this] { emit action_requested(Action::Help); });
    return row;
}

std::string Sidebar::selected_game() const {
    return game_menu_ ? game_menu_->currentText().toStdString() : std::string(DEFAULT_GAME);
}

RunChoices Sidebar::run_choices() const {
    RunChoices choices;
    choices.game = selected_game();
    choices.line_count = menu_number(lines_menu_);
    choices.system_size = menu_number(systems_menu_);
    choices.system_count = menu_number(system_game_count_menu_);
    choices.systems_only = system_only_checkbox_->isChecked();
    return choices;
}

void Sidebar::set_brand_title(const std::string& text) {
    brand_title_label_->setText(QString::fromStdString(text));
}

void Sidebar::set_update_summary(const std::string& text) {
    update_label_->setText(QString::fromStdString(text));
}

std::string Sidebar::get_default_system_size(const std::string& game_name) const {
    const auto options = get_system_game_options(game_name.empty() ? selected_game() : game_name);
    return options.size() > 1 ? options[1] : std::string("0");
}

void Sidebar::configure_system_game_options() {
    const auto options = get_system_game_options(selected_game());
    const std::string current = systems_menu_->currentText().toStdString();
    const std::string count =
        system_game_count_menu_ ? system_game_count_menu_->currentText().toStdString() : "0";
    set_menu_values(systems_menu_, options);
    std::string chosen = "0";
    if (std::find(options.begin(), options.end(), current) != options.end()) {
        chosen = current;
    } else if (count != "0" && options.size() > 1) {
        chosen = options[1];
    }
    set_menu_value(systems_menu_, chosen);
}

void Sidebar::on_system_size_change(const QString& value) {
    if (value == "0") {
        set_menu_value(system_game_count_menu_, "0");
    } else if (system_game_count_menu_->currentText() == "0") {
        set_menu_value(system_game_count_menu_, "2");
    }
    update_cost();
}

void Sidebar::on_system_count_change(const QString& value) {
    if (value != "0" && systems_menu_->currentText() == "0")
        set_menu_value(systems_menu_, get_default_system_size());
    update_cost();
}

void Sidebar::update_cost() {
    if (!cost_label_)
        return;
    const RunChoices choices = run_choices();
    const int lines = choices.systems_only ? 0 : choices.line_count;
    double total = lines * LINE_PRICE;
    if (choices.system_size > 0 && choices.system_count > 0) {
        try {
            total += static_cast<double>(choices.system_count) *
                     static_cast<double>(
                         estimate_system_line_count(choices.system_size, game_rules(choices.game).main)) *
                     LINE_PRICE;
        } catch (const Error&) {
            // A size below the game's line length covers no line.
        }
    }
    cost_label_->setText(QString::fromStdString("Generated Estimate: " + format_money(total)));
}

void Sidebar::on_game_change() {
    configure_system_game_options();
    update_cost();
    emit game_changed(game_menu_->currentText());
}

}  // namespace bv::shell
