#include <cstdio>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "engine/game_rules.h"
#include "shell/app/app.h"
#include "shell/support/theme.h"

namespace bv::shell {
namespace {

constexpr double LINE_PRICE = 1.2;

QComboBox* make_menu(QWidget* parent, const char* name, const std::vector<std::string>& values) {
    auto* menu = new QComboBox(parent);
    menu->setObjectName(name);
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

std::string App::selected_game() const {
    return game_menu ? game_menu->currentText().toStdString() : std::string(DEFAULT_GAME);
}

bool App::system_only_var() const {
    return system_only_checkbox && system_only_checkbox->isChecked();
}

void App::set_status(const std::string& text) {
    if (status_label)
        status_label->setText(QString::fromStdString(text));
}

void App::build_sidebar() {
    auto* sidebar = new QFrame(centralWidget());
    sidebar->setObjectName("sidebar");
    sidebar->setFixedWidth(292);
    sidebar->setStyleSheet(frame_css("sidebar", PANEL_BACKGROUND, 0, "#272c35"));
    auto* outer = new QVBoxLayout(sidebar);
    outer->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea(sidebar);
    scroll->setObjectName("sidebarScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet("QScrollArea#sidebarScroll { background: transparent; }");
    auto* body = new QWidget(scroll);
    body->setObjectName("sidebarBody");
    body->setStyleSheet("#sidebarBody { background: transparent; }");
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(8);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    layout->addWidget(build_brand_card(body));
    build_run_controls(body, layout);
    build_action_buttons(body, layout);
    layout->addWidget(build_access_card(body));
    release_label = make_wrapped_label(
        body,
        QString("Release v%1 | %2")
            .arg(QString::fromStdString(app_version), QString::fromStdString(platform_label)),
        "releaseLabel", arial(11, true), TEXT_MUTED);
    update_label = make_wrapped_label(body, QString::fromStdString(current_update_summary), "updateLabel",
                                      arial(11), TEXT_MUTED);
    status_label = make_wrapped_label(body, QString(), "statusLabel", arial(12), TEXT_MUTED);
    layout->addWidget(release_label);
    layout->addWidget(update_label);
    layout->addWidget(status_label);
    layout->addStretch(1);
    centralWidget()->layout()->addWidget(sidebar);
}

QWidget* App::build_brand_card(QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName("brandCard");
    card->setStyleSheet(frame_css("brandCard", CARD_BACKGROUND, 16, "#504124"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    brand_title_label = new QLabel("Ready for your next draw", card);
    brand_title_label->setObjectName("brandTitleLabel");
    brand_title_label->setFont(arial(12, true));
    brand_title_label->setStyleSheet(text_css(ACCENT_GOLD));
    brand_title_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(brand_title_label);
    if (auto logo = load_ui_image("logo.png", QSize(152, 152))) {
        auto* image = new QLabel(card);
        image->setObjectName("brandLogo");
        image->setPixmap(*logo);
        image->setFixedSize(152, 152);
        image->setStyleSheet("background: transparent;");
        layout->addWidget(image, 0, Qt::AlignHCenter);
    }
    auto* tagline = new QLabel("Official data, sharper analytics, smarter picks.", card);
    tagline->setObjectName("brandTagline");
    tagline->setFont(arial(12));
    tagline->setStyleSheet(text_css(TEXT_MUTED));
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setWordWrap(true);
    tagline->setFixedWidth(184);
    layout->addWidget(tagline, 0, Qt::AlignHCenter);
    return card;
}

void App::build_run_controls(QWidget* parent, QVBoxLayout* layout) {
    std::vector<std::string> games(GAME_NAMES.begin(), GAME_NAMES.end());
    layout->addWidget(make_sidebar_label(parent, "Choose Game", "game.png"));
    game_menu = make_menu(parent, "gameMenu", games);
    layout->addWidget(game_menu);

    layout->addWidget(make_sidebar_label(parent, "Prediction Lines", "numbers.png"));
    lines_menu = make_menu(parent, "linesMenu", line_count_options());
    set_menu_value(lines_menu, "2");
    layout->addWidget(lines_menu);

    layout->addWidget(make_sidebar_label(parent, "System Size", "star.png"));
    systems_menu = make_menu(parent, "systemsMenu", {"0"});
    layout->addWidget(systems_menu);
    configure_system_game_options();
    set_menu_value(systems_menu, get_default_system_size());

    layout->addWidget(make_sidebar_label(parent, "System Games", "numbers.png"));
    system_game_count_menu = make_menu(parent, "systemGameCountMenu", system_count_options());
    set_menu_value(system_game_count_menu, "2");
    layout->addWidget(system_game_count_menu);

    system_only_checkbox = new QCheckBox("Systems Only Mode", parent);
    system_only_checkbox->setObjectName("systemOnlyCheckBox");
    system_only_checkbox->setFont(arial(13));
    layout->addWidget(system_only_checkbox);

    cost_label = new QLabel("Generated Estimate: $0.00", parent);
    cost_label->setObjectName("costLabel");
    cost_label->setFont(arial(16, true));
    cost_label->setStyleSheet(text_css(ACCENT_GOLD));
    layout->addWidget(cost_label);

    connect(game_menu, &QComboBox::activated, this,
            [this](int) { on_game_change(game_menu->currentText()); });
    connect(lines_menu, &QComboBox::activated, this, [this](int) { update_cost(); });
    connect(systems_menu, &QComboBox::activated, this,
            [this](int) { on_system_size_change(systems_menu->currentText()); });
    connect(system_game_count_menu, &QComboBox::activated, this,
            [this](int) { on_system_count_change(system_game_count_menu->currentText()); });
    connect(system_only_checkbox, &QCheckBox::clicked, this, [this](bool) { update_cost(); });
}

void App::build_action_buttons(QWidget* parent, QVBoxLayout* layout) {
    struct ButtonLook {
        const char* text;
        const char* icon;
        const char* face;
        const char* hover;
        const char* name;
        QPushButton** field;
    };
    const ButtonLook looks[] = {
        {"Generate Picks", "generate.png", ACCENT_GOLD, ACCENT_GOLD_HOVER, "generateButton",
         &generate_button},
        {"Check My Numbers", "match.png", ACCENT_CYAN, ACCENT_CYAN_HOVER, "checkNumbersButton",
         &check_numbers_button},
        {"Save Current Run", "export.png", "#36506a", "#49627d", "saveRunButton", &save_run_button},
        {"My Line Vault", "results.png", "#2f4057", "#40526b", "lineVaultButton", &line_vault_button},
        {"Account Access", "match.png", "#31445d", "#425773", "accountAccessButton", &account_access_button},
        {"Export Run CSV", "export.png", "#2f3c51", "#415168", "exportButton", &export_button},
        {"Check for Updates", "chart.png", "#2d4156", "#3f5771", "updatesButton", &updates_button},
        {"Backup Workspace", "export.png", "#31465f", "#425a77", "backupButton", &backup_button},
        {"Restore Backup", "export.png", "#385270", "#4a688a", "restoreButton", &restore_button},
    };
    for (const auto& look : looks) {
        const bool gold = look.field == &generate_button;
        auto* button = make_action_button(parent, look.text, {}, look.icon, look.face, look.hover,
                                          gold ? QString("#16120b") : QString(TEXT_PRIMARY));
        button->setObjectName(look.name);
        *look.field = button;
        layout->addWidget(button);
    }
    connect(generate_button, &QPushButton::clicked, this, [this] { generate_picks(); });
    connect(export_button, &QPushButton::clicked, this, [this] { export_run_csv(); });

    auto* row = new QWidget(parent);
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 4, 0, 4);
    row_layout->setSpacing(8);
    refresh_button = make_rounded_button(row, "Refresh", "refreshButton", 40, 14, "#263241", "#364557");
    help_button = make_rounded_button(row, "Help", "helpButton", 40, 14, "#263241", "#364557");
    for (auto [button, icon] :
         {std::pair{refresh_button, "chart.png"}, std::pair{help_button, "results.png"}}) {
        if (auto pixmap = load_ui_image(icon, QSize(18, 18))) {
            button->setIcon(QIcon(*pixmap));
            button->setIconSize(QSize(18, 18));
        }
        row_layout->addWidget(button, 1);
    }
    connect(refresh_button, &QPushButton::clicked, this, [this] { refresh_official_data(true); });
    layout->addWidget(row);
}

QWidget* App::build_access_card(QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName("accessCard");
    card->setStyleSheet(frame_css("accessCard", CARD_BACKGROUND, 14, "#39465a"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(
        make_icon_label(card, "Desktop Access", "match.png", 20, arial(15, true), TEXT_PRIMARY));
    access_summary_label = make_wrapped_label(card, QString::fromStdString(current_access_summary),
                                              "accessSummaryLabel", arial(13), TEXT_PRIMARY);
    layout->addWidget(access_summary_label);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    access_open_button =
        make_rounded_button(card, "Sign In", "accessOpenButton", 36, 12, "#24344a", "#314660");
    access_sign_out_button =
        make_rounded_button(card, "Sign Out", "accessSignOutButton", 36, 12, "#24344a", "#314660");
    row->addWidget(access_open_button, 1);
    row->addWidget(access_sign_out_button, 1);
    layout->addLayout(row);
    return card;
}

std::string App::get_default_system_size(const std::string& game_name) const {
    const auto options = get_system_game_options(game_name.empty() ? selected_game() : game_name);
    return options.size() > 1 ? options[1] : std::string("0");
}

void App::configure_system_game_options() {
    const auto options = get_system_game_options(selected_game());
    const std::string current = systems_menu->currentText().toStdString();
    const std::string count =
        system_game_count_menu ? system_game_count_menu->currentText().toStdString() : "0";
    set_menu_values(systems_menu, options);
    std::string chosen = "0";
    if (std::find(options.begin(), options.end(), current) != options.end()) {
        chosen = current;
    } else if (count != "0" && options.size() > 1) {
        chosen = options[1];
    }
    set_menu_value(systems_menu, chosen);
}

void App::on_system_size_change(const QString& value) {
    if (value == "0") {
        set_menu_value(system_game_count_menu, "0");
    } else if (system_game_count_menu->currentText() == "0") {
        set_menu_value(system_game_count_menu, "2");
    }
    update_cost();
}

void App::on_system_count_change(const QString& value) {
    if (value != "0" && systems_menu->currentText() == "0")
        set_menu_value(systems_menu, get_default_system_size());
    update_cost();
}

void App::update_cost() {
    if (!cost_label)
        return;
    const int lines = system_only_var() ? 0 : menu_number(lines_menu);
    const int size = menu_number(systems_menu);
    const int count = menu_number(system_game_count_menu);
    double total = lines * LINE_PRICE;
    if (size > 0 && count > 0) {
        try {
            total += static_cast<double>(count) *
                     static_cast<double>(estimate_system_line_count(size, game_rules(selected_game()).main)) *
                     LINE_PRICE;
        } catch (const std::exception&) {
            // A size below the game's line length covers no line.
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "Generated Estimate: $%.2f", total);
    cost_label->setText(text);
}

void App::on_game_change(const QString& value) {
    Q_UNUSED(value);
    configure_system_game_options();
    update_cost();
    refresh_vault_ui(selected_game());
    refresh_official_data(false);
}

}  // namespace bv::shell
