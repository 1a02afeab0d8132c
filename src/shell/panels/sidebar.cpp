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
    auto* scroll = make_scroll_area(this, "sidebarScroll", "sidebarBody");
    // Not a stop of its own: Tab goes through its controls and it scrolls to each.
    scroll->setFocusPolicy(Qt::NoFocus);
    QWidget* body = scroll->widget();
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(8);
    outer->addWidget(scroll, 1);

    layout->addWidget(build_brand_card(body, images));
    build_run_controls(body, layout, images);
    build_action_buttons(body, layout, images);
    access_card_ = new AccessCard(body, images, access_summary);
    layout->addWidget(access_card_);
    auto* release_label = make_text_label(
        body,
        QString("Release v%1 | %2")
            .arg(QString::fromStdString(info.app_version), QString::fromStdString(info.platform_label)),
        "releaseLabel", arial(11, true), TEXT_MUTED, PANEL_PARAGRAPH);
    update_label_ = make_text_label(body, QString::fromStdString(info.current_update_summary), "updateLabel",
                                    arial(11), TEXT_MUTED, PANEL_PARAGRAPH);
    layout->addWidget(release_label);
    layout->addWidget(update_label_);
    layout->addStretch(1);
    // Built after the column so Tab reaches the pinned row after the column's last control.
    outer->addWidget(build_pinned_row(images));
    update_cost();
}

QWidget* Sidebar::build_brand_card(QWidget* parent, UiImageCache& images) {
    auto* card = make_card(parent, "brandCard", CARD_BACKGROUND, 16, BRAND_CARD_BORDER);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    brand_title_label_ = make_text_label(card, "Ready for your next draw", "brandTitleLabel", arial(12, true),
                                         ACCENT_GOLD, {.alignment = Qt::AlignCenter});
    layout->addWidget(brand_title_label_);
    if (auto* logo = make_image_label(card, images, "logo.png", 152)) {
        logo->setObjectName("brandLogo");
        layout->addWidget(logo, 0, Qt::AlignHCenter);
    }
    layout->addWidget(
        make_text_label(card, "Official data, sharper analytics, smarter picks.", "brandTagline", arial(12),
                        TEXT_MUTED, {Wrap::Exactly, 184, Qt::AlignCenter}),
        0, Qt::AlignHCenter);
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

    cost_label_ =
        make_text_label(parent, "Generated Estimate: $0.00", "costLabel", arial(16, true), ACCENT_GOLD);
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
    struct ActionButton {
        const char* text;
        const char* icon;
        const char* face;
        const char* hover;
        const char* name;
        Action action;
    };
    // Each button answers Alt and its underlined letter; no two share one.
    const ActionButton buttons[] = {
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
    for (const auto& entry : buttons) {
        const bool accent = entry.action == Action::Generate || entry.action == Action::CheckNumbers;
        auto* button = make_button(parent, entry.text, entry.name,
                                   {.face = entry.face,
                                    .hover = entry.hover,
                                    .text_colour = accent ? TEXT_ON_ACCENT : TEXT_PRIMARY,
                                    .height = 40,
                                    .radius = 14,
                                    .font_size = 14,
                                    .left_aligned = true});
        set_button_icon(button, images, entry.icon, 20);
        connect(button, &QPushButton::clicked, this,
                [this, action = entry.action] { emit action_requested(action); });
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
    const ButtonLook pinned{.face = BUTTON_PINNED, .hover = BUTTON_PINNED_HOVER, .height = 40, .radius = 14};
    auto* refresh = make_button(row, "Re&fresh", "refreshButton", pinned);
    set_button_icon(refresh, images, "chart.png");
    auto* help = make_button(row, "He&lp", "helpButton", pinned);
    set_button_icon(help, images, "results.png");
    row_layout->addWidget(refresh, 1);
    row_layout->addWidget(help, 1);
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
