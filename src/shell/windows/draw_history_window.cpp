#include "shell/windows/draw_history_window.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>

#include "history/draw_ledger.h"
#include "shell/models/draw_filter_proxy.h"
#include "shell/models/draw_history_model.h"
#include "shell/models/number_summary_model.h"
#include "shell/support/screen_fit.h"
#include "shell/support/theme.h"
#include "shell/support/ui_images.h"
#include "shell/support/widget_factories.h"
#include "shell/support/window_support.h"

namespace bv::shell {

namespace {

const char* const TABLE_CSS =
    "QTableView { background: @ENTRY_BACKGROUND; alternate-background-color: @TABLE_ROW_ALT;"
    " color: @TEXT_PRIMARY; gridline-color: @TABLE_GRID; border: 1px solid @ENTRY_BORDER; border-radius: 8px;"
    " selection-background-color: @TABLE_SELECTION; }"
    "QHeaderView::section { background: @TABLE_HEADER_BACKGROUND; color: @TEXT_SOFT; border: none;"
    " padding: 4px 6px; }";
const char* const ENTRY_CSS =
    "QLineEdit { background: @ENTRY_BACKGROUND; color: @TEXT_PRIMARY; border: 1px solid @ENTRY_BORDER;"
    " border-radius: 6px; padding: 4px 6px; }"
    "QLineEdit[invalid=\"true\"] { border: 2px solid @INVALID_ENTRY_BORDER; }";

// The header maps an ascending sort to the style's "down" arrow; users read an up
// arrow as smallest first, so the two are drawn the other way round.
class SortArrowStyle : public QProxyStyle {
public:
    explicit SortArrowStyle(QObject* owner) { setParent(owner); }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (element != PE_IndicatorHeaderArrow || !header ||
            header->sortIndicator == QStyleOptionHeader::None) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOptionHeader flipped = *header;
        flipped.sortIndicator = header->sortIndicator == QStyleOptionHeader::SortUp
                                    ? QStyleOptionHeader::SortDown
                                    : QStyleOptionHeader::SortUp;
        QProxyStyle::drawPrimitive(element, &flipped, painter, widget);
    }
};

QTableView* make_table(QWidget* parent, const QString& object_name, QAbstractItemModel* model) {
    auto* view = new QTableView(parent);
    view->setObjectName(object_name);
    view->setStyleSheet(themed(TABLE_CSS));
    view->setModel(model);
    view->setSortingEnabled(true);
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrows move between cells; Tab moves on to the next control, as in a form.
    view->setTabKeyNavigation(false);
    view->verticalHeader()->setVisible(false);
    // Fixed row heights: no per-row measuring, so thousands of draws open at once.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(24);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setStyle(new SortArrowStyle(view));
    // One line a cell: a wrapped text would be cut at the row's foot without an ellipsis.
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    return view;
}

QLineEdit* make_entry(QWidget* parent, const QString& object_name, const QString& placeholder) {
    auto* entry = new QLineEdit(parent);
    entry->setObjectName(object_name);
    entry->setPlaceholderText(placeholder);
    entry->setStyleSheet(themed(ENTRY_CSS));
    entry->setClearButtonEnabled(true);
    return entry;
}

void mark_invalid(QLineEdit* entry, bool invalid) {
    if (entry->property("invalid").toBool() == invalid)
        return;
    entry->setProperty("invalid", invalid);
    entry->style()->unpolish(entry);
    entry->style()->polish(entry);
}

std::optional<std::int64_t> draw_bound(const QString& text, bool& ok) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    bool parsed = false;
    const qlonglong value = trimmed.toLongLong(&parsed);
    if (!parsed || value <= 0) {
        ok = false;
        return {};
    }
    return value;
}

// A date the filter cannot read is named in the hint and its field marked.
std::string date_bound(QLineEdit* entry, QString& problem) {
    const QString trimmed = entry->text().trimmed();
    auto date = trimmed.isEmpty() ? std::optional<std::string>() : parse_draw_date(trimmed.toStdString());
    const bool invalid = !trimmed.isEmpty() && !date;
    if (invalid && problem.isEmpty())
        problem = QString("\"%1\" is not a date; type it as yyyy-mm-dd, e.g. 2025-03-01.").arg(trimmed);
    mark_invalid(entry, invalid);
    return date.value_or(std::string());
}

}  // namespace

DrawHistoryWindow::DrawHistoryWindow(QWidget* owner, GameHistory history) : QWidget(owner) {
    setObjectName("drawHistoryWindow");
    init_secondary_window(this, app_title() + " Draw History", 1280, 720, 760, 520, true);
    close_on_escape(this);
    setStyleSheet(QString("QWidget#drawHistoryWindow { background: %1; }").arg(APP_BACKGROUND));
    body_ = make_window_body(this);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(10);

    auto* header = make_header_card(this);
    auto* header_layout = new QVBoxLayout(header);
    header_layout->setContentsMargins(18, 12, 18, 12);
    title_label_ =
        make_text_label(header, "Draw History", "drawHistoryTitleLabel", arial(20, true), TEXT_PRIMARY);
    header_layout->addWidget(title_label_);
    status_label_ =
        make_text_label(header, {}, "drawHistoryStatusLabel", arial(13), TEXT_MUTED, {Wrap::AtMost, 900});
    header_layout->addWidget(status_label_);
    auto* gaps_row = new QHBoxLayout();
    gaps_label_ = make_text_label(header, {}, "drawHistoryGapsLabel", arial(13, true), ACCENT_GOLD,
                                  {Wrap::AtMost, 700});
    fill_gaps_button_ = make_button(header, "Fill Missing Draws", "drawHistoryFillGapsButton",
                                    {.face = ACCENT_GOLD,
                                     .hover = ACCENT_GOLD_HOVER,
                                     .text_colour = TEXT_ON_ACCENT,
                                     .height = 34,
                                     .radius = 10});
    connect(fill_gaps_button_, &QPushButton::clicked, this, [this] { emit fill_gaps_requested(); });
    gaps_row->addWidget(gaps_label_, 1);
    gaps_row->addWidget(fill_gaps_button_);
    header_layout->addLayout(gaps_row);
    layout->addWidget(header);

    build_filters(this);

    draws_model_ = new DrawHistoryModel(this);
    draws_model_->setObjectName("drawHistoryModel");
    draws_proxy_ = new DrawFilterProxy(this);
    draws_proxy_->setSourceModel(draws_model_);
    summary_model_ = new NumberSummaryModel(this);
    auto* summary_proxy = new QSortFilterProxyModel(this);
    summary_proxy->setSortRole(NumberSummaryModel::SORT_ROLE);
    summary_proxy->setSourceModel(summary_model_);

    // The filters choose the draws listed; each number's summary covers every draw.
    layout->addWidget(make_text_label(this,
                                      "The number summary on the right covers every draw of the game; the "
                                      "filters choose the draws listed.",
                                      "numberSummaryScopeLabel", arial(12), TEXT_MUTED));
    splitter_ = new QSplitter(Qt::Horizontal, this);
    draws_view_ = make_table(splitter_, "drawHistoryTable", draws_proxy_);
    summary_view_ = make_table(splitter_, "numberSummaryTable", summary_proxy);
    // One row a number, so measuring is cheap. The short columns keep their width; the
    // last-seen draw takes what is left, ending in an ellipsis (its tooltip whole) where
    // the pane is narrower than it.
    QHeaderView* summary_header = summary_view_->horizontalHeader();
    summary_header->setStretchLastSection(false);
    for (int section = 0; section < summary_proxy->columnCount(); ++section)
        summary_header->setSectionResizeMode(section, section == NumberSummaryModel::LAST_SEEN_COLUMN
                                                          ? QHeaderView::Stretch
                                                          : QHeaderView::ResizeToContents);
    splitter_->addWidget(draws_view_);
    splitter_->addWidget(summary_view_);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    layout->addWidget(splitter_, 1);

    set_history(std::move(history));
    set_window_icon(this);
    show();
    bring_to_front();
}

void DrawHistoryWindow::build_filters(QWidget* parent) {
    auto* filters = new QWidget(parent);
    auto* grid = new QGridLayout(filters);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    numbers_entry_ = make_entry(filters, "drawHistoryNumbersEntry", "Numbers, e.g. 7 23");
    date_from_entry_ = make_entry(filters, "drawHistoryDateFromEntry", "From date (yyyy-mm-dd)");
    date_to_entry_ = make_entry(filters, "drawHistoryDateToEntry", "To date (yyyy-mm-dd)");
    draw_from_entry_ = make_entry(filters, "drawHistoryDrawFromEntry", "From draw");
    draw_to_entry_ = make_entry(filters, "drawHistoryDrawToEntry", "To draw");
    // Shares of the row by the length of each hint, so no hint is cut at the default size;
    // the tooltip keeps the whole hint where a narrower window cuts it.
    const std::pair<QLineEdit*, int> shares[] = {{numbers_entry_, 3},
                                                 {date_from_entry_, 4},
                                                 {date_to_entry_, 4},
                                                 {draw_from_entry_, 2},
                                                 {draw_to_entry_, 2}};
    int column = 0;
    for (auto [entry, share] : shares) {
        entry->setToolTip(entry->placeholderText());
        grid->addWidget(entry, 0, column, 1, 1);
        grid->setColumnStretch(column++, share);
        connect(entry, &QLineEdit::textEdited, this, [this] { apply_filters(); });
        connect(entry, &QLineEdit::returnPressed, this, [this] { apply_filters(); });
    }
    static_cast<QVBoxLayout*>(body_->layout())->addWidget(filters);
}

void DrawHistoryWindow::set_history(GameHistory history) {
    title_label_->setText(QString::fromStdString(history.game) + " Draw History");
    draws_model_->set_history(history);
    summary_model_->set_history(draws_model_->history());
    draws_view_->sortByColumn(DrawHistoryModel::DRAW_COLUMN, Qt::DescendingOrder);
    summary_view_->sortByColumn(NumberSummaryModel::NUMBER_COLUMN, Qt::AscendingOrder);
    draws_view_->resizeColumnsToContents();
    summary_view_->resizeColumnsToContents();
    share_width();
    show_gaps();
    apply_filters();
}

// The summary pane gets the width its columns need, as long as the draws keep theirs.
void DrawHistoryWindow::share_width() {
    const int total = splitter_->width() - splitter_->handleWidth();
    const auto wanted = [](const QTableView* table) {
        // The cells' measure is public on the item view, not on the table.
        const QAbstractItemView* view = table;
        int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
        for (int column = 0; column < table->model()->columnCount(); ++column)
            width +=
                std::max(table->horizontalHeader()->sectionSizeHint(column), view->sizeHintForColumn(column));
        return width;
    };
    const int summary =
        std::clamp(wanted(summary_view_), total / 3, std::max(total / 3, total - wanted(draws_view_)));
    splitter_->setSizes({total - summary, summary});
}

void DrawHistoryWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The splitter has its width only once the window is laid out; later the user's
    // division stands.
    if (!width_shared_) {
        width_shared_ = true;
        share_width();
    }
}

void DrawHistoryWindow::show_gaps() {
    const auto& history = draws_model_->history();
    const LedgerReport report = verify_ledger(history.game, history.draws);
    const bool gaps = !report.gaps.empty();
    gaps_label_->setVisible(gaps);
    fill_gaps_button_->setVisible(gaps);
    if (!gaps)
        return;
    QStringList runs;
    for (const auto& gap : report.gaps) {
        runs << (gap.first == gap.last ? QString::number(gap.first)
                                       : QString("%1 to %2").arg(gap.first).arg(gap.last));
    }
    const auto missing = report.missing();
    gaps_label_->setText(
        QString("This history has gaps: %1 %2 missing (%3). Fill them from the results service?")
            .arg(missing)
            .arg(missing == 1 ? "draw is" : "draws are")
            .arg(runs.join(", ")));
}

const std::string& DrawHistoryWindow::game() const {
    return draws_model_->history().game;
}

void DrawHistoryWindow::apply_filters() {
    bool ok = true;
    auto numbers = parse_number_filter(numbers_entry_->text().toStdString());
    QString date_problem;
    std::string date_from = date_bound(date_from_entry_, date_problem);
    std::string date_to = date_bound(date_to_entry_, date_problem);
    auto draw_from = draw_bound(draw_from_entry_->text(), ok);
    auto draw_to = draw_bound(draw_to_entry_->text(), ok);
    filter_problem_.clear();
    if (!numbers)
        filter_problem_ = "Type the numbers as whole numbers separated by blanks, e.g. 7 23.";
    else if (!date_problem.isEmpty())
        filter_problem_ = date_problem;
    else if (!ok)
        filter_problem_ = "Draws read as whole numbers.";
    if (numbers)
        draws_proxy_->set_numbers(*numbers);
    draws_proxy_->set_date_range(date_from, date_to);
    draws_proxy_->set_draw_range(draw_from, draw_to);
    show_counts();
}

void DrawHistoryWindow::show_counts() {
    const auto& history = draws_model_->history();
    QString text = QString("Showing %1 of %2 draws.").arg(draws_proxy_->rowCount()).arg(history.draws.size());
    if (!filter_problem_.isEmpty())
        text += " " + filter_problem_;
    if (!history.status.empty())
        text = QString::fromStdString(history.status) + " " + text;
    status_label_->setText(text);
}

void DrawHistoryWindow::bring_to_front() {
    bring_window_to_front(this);
}

}  // namespace bv::shell
