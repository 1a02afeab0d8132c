/*
 * Lets the user pick a game, a number of draws and lines, and a seed, plays the generator against
 * past draws on a worker, and shows the outcome as a table and charts. A run goes from start(),
 * which reads and checks the controls, to a worker lambda that loads the inputs and calls
 * run_backtest, and back through posted calls to show_progress and then either show_report or
 * show_failure. Both of those finish in end_task, which frees the controls for the next run. The
 * window and the worker share one Task per run, and a non-null task_ is what running() means.
 */
#include "shell/windows/backtest_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/errors.h"
#include "common/http.h"
#include "common/workspace.h"
#include "engine/game_rules.h"
#include "engine/odds.h"
#include "official/sources.h"
#include "shell/support/screen_fit.h"
#include "shell/support/theme.h"
#include "shell/support/ui_images.h"
#include "shell/support/widget_factories.h"
#include "shell/support/window_support.h"
#include "shell/widgets/chart_canvas.h"
#include "shell/widgets/option_menu.h"
#include "workflows/backtest_chart.h"

namespace bv::shell {

namespace {

// The @ names are placeholders that themed() fills in; Qt style sheets know no such variables, so
// these texts must pass through themed() before setStyleSheet.
const char* const TABLE_CSS =
    "QTableWidget { background: @ENTRY_BACKGROUND; alternate-background-color: @TABLE_ROW_ALT;"
    " color: @TEXT_PRIMARY; gridline-color: @TABLE_GRID; border: 1px solid @ENTRY_BORDER; border-radius: "
    "8px; }"
    "QHeaderView::section { background: @TABLE_HEADER_BACKGROUND; color: @TEXT_SOFT; border: none;"
    " padding: 4px 6px; }";
const char* const CONTROL_CSS =
    "QLineEdit, QSpinBox { background: @ENTRY_BACKGROUND; color: @TEXT_PRIMARY; border: 1px solid "
    "@ENTRY_BORDER;"
    " border-radius: 6px; padding: 4px 6px; }";
// The top of the draws spin box. QSpinBox clamps what it is given, so choices.draws of 6000
// arrives as 5000 and 0 arrives as 1.
constexpr int MAX_DRAWS = 5000;
// The order must match the values that show_report writes into each row; the length also sets the
// table's column count.
const QStringList COLUMNS = {"Division", "Needs", "Expected", "95% range", "Picks", "Control", "Verdict"};

QComboBox* make_menu(QWidget* parent, const char* name, const std::vector<std::string>& values) {
    auto* menu = new OptionMenu(parent);
    menu->setObjectName(name);
    menu->setFont(arial(13));
    for (const auto& value : values)
        menu->addItem(QString::fromStdString(value));
    return menu;
}

// Selects the entry whose text is the number. findText gives -1 for a value the menu does not
// list, and the first entry is taken instead of leaving the menu with no selection.
void choose(QComboBox* menu, int value) {
    const int index = menu->findText(QString::number(value));
    menu->setCurrentIndex(index >= 0 ? index : 0);
}

// `number` only decides the alignment, so that digits line up on the right. The caller hands the
// item to a table, which then owns it.
QTableWidgetItem* cell(const std::string& text, bool number) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setTextAlignment(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

std::string count_text(std::int64_t count) {
    return format_grouped(static_cast<double>(count), 0);
}

}  // namespace

// The steps depend on each other: body_ must exist before build_controls, which adds to its
// layout, and the menus must be filled before choose() can find the caller's values in them.
BacktestWindow::BacktestWindow(QWidget* owner, const BacktestOptions& choices, PostToGui post)
    : QWidget(owner), post_(std::move(post)) {
    setObjectName("backtestWindow");
    init_secondary_window(this, app_title() + " Backtest", 1000, 900, 760, 600, true);
    setStyleSheet(themed("QWidget#backtestWindow { background: @APP_BACKGROUND; }") + themed(CONTROL_CSS));
    body_ = make_window_body(this);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(10);

    auto* header = make_header_card(this);
    auto* header_layout = new QVBoxLayout(header);
    header_layout->setContentsMargins(18, 12, 18, 12);
    header_layout->addWidget(
        make_text_label(header, "Backtest", "backtestTitleLabel", arial(20, true), TEXT_PRIMARY));
    header_layout->addWidget(make_text_label(
        header,
        "Each past draw is played with a run made only from the draws before it, beside as many uniformly "
        "random lines. Hits far outside the 95% range would mean the picks beat or trail chance.",
        "backtestIntroLabel", arial(13), TEXT_MUTED, {Wrap::AtMost, 900}));
    layout->addWidget(header);

    build_controls(this);
    game_menu_->setCurrentText(QString::fromStdString(choices.game));
    // The menu's signal fires only when its text changes. If choices.game is already the first
    // entry, nothing fires and the size menu would still hold just "0", so it is filled here,
    // before choose() looks for choices.system_size.
    configure_system_sizes();
    draws_entry_->setValue(choices.draws);
    choose(lines_menu_, choices.lines);
    choose(system_size_menu_, choices.system_size);
    choose(systems_menu_, choices.systems);

    progress_bar_ = new QProgressBar(this);
    progress_bar_->setObjectName("backtestProgress");
    progress_bar_->setRange(0, 100);
    progress_bar_->setValue(0);
    layout->addWidget(progress_bar_);
    summary_label_ = make_text_label(this, "Choose the game and the lines, then run the backtest.",
                                     "backtestSummaryLabel", arial(13), TEXT_PRIMARY, {Wrap::AtMost, 940});
    summary_label_->setTextFormat(Qt::PlainText);
    layout->addWidget(summary_label_);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    divisions_table_ = new QTableWidget(0, static_cast<int>(COLUMNS.size()), splitter);
    divisions_table_->setObjectName("backtestTable");
    divisions_table_->setStyleSheet(themed(TABLE_CSS));
    divisions_table_->setHorizontalHeaderLabels(COLUMNS);
    divisions_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    divisions_table_->setAlternatingRowColors(true);
    divisions_table_->verticalHeader()->setVisible(false);
    divisions_table_->horizontalHeader()->setStretchLastSection(true);
    chart_frame_ = new QWidget(splitter);
    chart_frame_->setObjectName("backtestChartFrame");
    chart_frame_->setLayout(new QVBoxLayout);
    chart_frame_->layout()->setContentsMargins(0, 0, 0, 0);
    splitter->addWidget(divisions_table_);
    splitter->addWidget(chart_frame_);
    // The table holds at most nine divisions; the charts take the rest of the height.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    // Starting heights, scaled to the room there is; the stretch factors above govern later
    // resizing.
    splitter->setSizes({300, 560});
    layout->addWidget(splitter, 1);
    // An empty report fills the chart frame until the first run ends.
    draw_figure(chart_frame_, backtest_figure(BacktestReport{}));

    close_on_escape(this);
    set_window_icon(this);
    show();
    bring_to_front();
}

// The worker's lambda holds its own share of the Task, so the Task outlives the window. Posted
// calls run on the GUI thread, as this does, so none can be halfway through using the window here.
BacktestWindow::~BacktestWindow() {
    // The worker stops after its draw in hand; what it posts then finds no window.
    if (task_) {
        task_->cancelled = true;
        task_->window = nullptr;
    }
}

// Creates the controls and appends them to the body's layout, which the cast below requires to be
// a QVBoxLayout. It sets no choices; the constructor does that afterwards.
void BacktestWindow::build_controls(QWidget* parent) {
    auto* controls = new QWidget(parent);
    auto* grid = new QGridLayout(controls);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    std::vector<std::string> games(GAME_NAMES.begin(), GAME_NAMES.end());
    game_menu_ = make_menu(controls, "backtestGameMenu", games);
    draws_entry_ = new QSpinBox(controls);
    draws_entry_->setObjectName("backtestDrawsEntry");
    draws_entry_->setRange(1, MAX_DRAWS);
    lines_menu_ = make_menu(controls, "backtestLinesMenu", line_count_options());
    // A stand-by entry until configure_system_sizes puts in the sizes of the chosen game.
    system_size_menu_ = make_menu(controls, "backtestSystemSizeMenu", {"0"});
    systems_menu_ = make_menu(controls, "backtestSystemsMenu", system_count_options());
    seed_entry_ = new QLineEdit(controls);
    seed_entry_->setObjectName("backtestSeedEntry");
    seed_entry_->setPlaceholderText("Seed (empty: a new one)");
    dividends_box_ = new QCheckBox("Fetch dividends", controls);
    dividends_box_->setObjectName("backtestDividendsBox");
    dividends_box_->setToolTip("Asks the results service for the tested draws' prizes, 50 draws a request");
    run_button_ = make_button(controls, "Run Backtest", "backtestRunButton",
                              {.face = ACCENT_GOLD,
                               .hover = ACCENT_GOLD_HOVER,
                               .text_colour = TEXT_ON_ACCENT,
                               .radius = 10,
                               .font_size = 14});
    cancel_button_ =
        make_button(controls, "Cancel", "backtestCancelButton",
                    {.face = BUTTON_CANCEL, .hover = BUTTON_CANCEL_HOVER, .radius = 10, .font_size = 14});
    cancel_button_->setEnabled(false);

    const std::pair<const char*, QWidget*> fields[] = {{"Game", game_menu_},
                                                       {"Draws", draws_entry_},
                                                       {"Lines", lines_menu_},
                                                       {"System size", system_size_menu_},
                                                       {"System games", systems_menu_},
                                                       {"Seed", seed_entry_}};
    // Labels go in row 0 and their controls in row 1. The six fields take columns 0 to 5, then the
    // check box, Run and Cancel take 6, 7 and 8 of row 1 without a label.
    int column = 0;
    for (const auto& [label, widget] : fields) {
        grid->addWidget(make_text_label(controls, label, {}, arial(12), TEXT_MUTED), 0, column);
        grid->addWidget(widget, 1, column++);
    }
    grid->addWidget(dividends_box_, 1, column++);
    grid->addWidget(run_button_, 1, column++);
    grid->addWidget(cancel_button_, 1, column);
    static_cast<QVBoxLayout*>(body_->layout())->addWidget(controls);

    // Connected only after the menus are filled: the first addItem already changes the game menu's
    // text, and at that point system_size_menu_ is still null.
    connect(game_menu_, &QComboBox::currentTextChanged, this, [this] { configure_system_sizes(); });
    connect(run_button_, &QPushButton::clicked, this, [this] { start(); });
    connect(cancel_button_, &QPushButton::clicked, this, [this] { cancel(); });
}

// Refills the size menu for the game now chosen. The current text is saved first because clear()
// drops it; it is selected again if the new game offers it too, otherwise the first size is.
void BacktestWindow::configure_system_sizes() {
    const QString kept = system_size_menu_->currentText();
    system_size_menu_->clear();
    for (const auto& value : get_system_game_options(game_menu_->currentText().toStdString()))
        system_size_menu_->addItem(QString::fromStdString(value));
    const int index = system_size_menu_->findText(kept);
    system_size_menu_->setCurrentIndex(index >= 0 ? index : 0);
}

// A change made here goes through currentTextChanged, so the system sizes follow the new game.
void BacktestWindow::set_game(const std::string& game) {
    if (!running())
        game_menu_->setCurrentText(QString::fromStdString(game));
}

void BacktestWindow::bring_to_front() {
    bring_window_to_front(this);
}

// Reads the controls into options without judging them, apart from the seed; start() passes the
// result to check_backtest_options. Throws ValueError for a seed that does not parse.
BacktestOptions BacktestWindow::options_from_controls() const {
    BacktestOptions options;
    options.game = game_menu_->currentText().toStdString();
    options.draws = draws_entry_->value();
    options.lines = lines_menu_->currentText().toInt();
    options.system_size = system_size_menu_->currentText().toInt();
    options.systems = systems_menu_->currentText().toInt();
    bool ok = false;
    const qulonglong seed = seed_entry_->text().trimmed().toULongLong(&ok);
    // Three cases: "42" parses and is used, an empty field fails to parse but is allowed and gets
    // system_seed(), and "12x" fails with text present and is refused.
    if (!seed_entry_->text().trimmed().isEmpty() && !ok)
        throw ValueError("The seed is a whole number from 0 up; leave it empty for a new one.");
    options.seed = ok ? seed : system_seed();
    return options;
}

// A refused choice returns before any task exists, so the buttons stay as they were and the user
// can correct the field and try again.
void BacktestWindow::start() {
    if (running())
        return;
    BacktestOptions options;
    try {
        options = options_from_controls();
        check_backtest_options(options);
    } catch (const std::exception& refused) {
        summary_label_->setText(QString::fromUtf8(refused.what()));
        return;
    }
    // Writes the seed back, so one that was just generated can be read, and pressing Run again
    // repeats the same seed until the field is cleared.
    seed_entry_->setText(QString::number(options.seed));
    // Each run gets a fresh Task, so a cancel flag raised for an earlier run cannot stop this one.
    auto task = std::make_shared<Task>();
    task->window = this;
    task_ = task;
    run_button_->setEnabled(false);
    cancel_button_->setEnabled(true);
    progress_bar_->setValue(0);
    summary_label_->setText("Backtesting " + QString::fromStdString(options.game) + "...");

    // The workbook is read, the dividends fetched and the draws played here; only the
    // posted calls touch the window, and only while it is open and this is its task.
    const bool dividends = dividends_box_->isChecked();
    // Captured by value, since start() returns while the worker is still busy. The check box is
    // read beforehand because widgets may only be touched on the GUI thread.
    run_on_worker(post_, [task, options, dividends](const PostToGui& post) {
        // Wraps a call for the GUI thread. The window pointer is tested when the call runs, not
        // when it is posted, because the window may close in between.
        auto deliver = [&](std::function<void(BacktestWindow&)> call) {
            post([task, call = std::move(call)] {
                if (task->window)
                    call(*task->window);
            });
        };
        try {
            const BacktestInputs inputs = read_backtest_inputs(current_workspace(), options.game);
            DividendsByDraw paid;
            // Without the box ticked `paid` stays empty. The cancel flag is not consulted here: a
            // Cancel during the reading or fetching takes hold at the first progress call.
            if (dividends) {
                paid = fetch_backtest_dividends(options.game, backtest_draw_numbers(inputs.history, options),
                                                official_sources_from_environment(), default_http_client());
            }
            // Starting at -1 lets 0% through. Only a changed percentage is posted: with 5000
            // draws, 1 to 49 done all give 0 and 50 gives 1, so the GUI thread gets about a
            // hundred calls instead of 5000.
            int shown = -1;
            auto progress = [&](std::size_t done, std::size_t total) {
                const int percent = static_cast<int>(done * 100 / std::max<std::size_t>(total, 1));
                if (percent != shown) {
                    shown = percent;
                    deliver([done, total](BacktestWindow& window) { window.show_progress(done, total); });
                }
                // False tells run_backtest to stop. A cancelled run still returns a report, which
                // is shown like any other.
                return !task->cancelled;
            };
            const BacktestReport report =
                run_backtest(inputs.history, inputs.learning, options, paid, progress);
            deliver([report](BacktestWindow& window) { window.show_report(report); });
        } catch (const std::exception& failure) {
            // The text is copied out now, because the exception is gone by the time the posted
            // call runs.
            const QString message = QString::fromUtf8(failure.what());
            deliver([message](BacktestWindow& window) { window.show_failure(message); });
        }
    });
}

// Only raises the flag. task_ stays set and Run stays disabled until the worker's last call
// reaches end_task, so a second run cannot overlap the one that is stopping.
void BacktestWindow::cancel() {
    if (task_)
        task_->cancelled = true;
    cancel_button_->setEnabled(false);
}

void BacktestWindow::show_progress(std::size_t done, std::size_t total) {
    progress_bar_->setValue(static_cast<int>(done * 100 / std::max<std::size_t>(total, 1)));
}

// Replaces the previous run's rows; setItem deletes the item it displaces. Runs on the GUI thread
// for finished and cancelled runs alike.
void BacktestWindow::show_report(const BacktestReport& report) {
    divisions_table_->setRowCount(static_cast<int>(report.divisions.size()));
    int row = 0;
    for (const auto& division : report.divisions) {
        const std::string range = count_text(division.low) + " to " + count_text(division.high);
        // In the order of COLUMNS; the flag asks cell() for right alignment.
        const std::pair<std::string, bool> values[] = {{std::to_string(division.division), true},
                                                       {division.description, false},
                                                       {format_grouped(division.expected, 2), true},
                                                       {range, true},
                                                       {count_text(division.picks), true},
                                                       {count_text(division.control), true},
                                                       {division.verdict, false}};
        int column = 0;
        for (const auto& [text, number] : values)
            divisions_table_->setItem(row, column++, cell(text, number));
        ++row;
    }
    divisions_table_->resizeColumnsToContents();
    // A cancelled run leaves the bar where it stopped.
    if (!report.cancelled)
        progress_bar_->setValue(100);
    summary_label_->setText(QString::fromStdString(backtest_totals_text(report)));
    draw_figure(chart_frame_, backtest_figure(report));
    end_task();
}

void BacktestWindow::show_failure(const QString& message) {
    summary_label_->setText(message);
    end_task();
}

// Needs a live task_, which holds because it is reached only from a posted call that found the
// window. Clearing the pointer silences calls still queued for this task, and resetting task_
// before the signal lets a listener see running() as false.
void BacktestWindow::end_task() {
    task_->window = nullptr;
    task_.reset();
    run_button_->setEnabled(true);
    cancel_button_->setEnabled(false);
    emit backtest_finished();
}

}  // namespace bv::shell
