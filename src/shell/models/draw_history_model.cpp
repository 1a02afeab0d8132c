#include "shell/models/draw_history_model.h"

#include <algorithm>

#include "common/clock.h"
#include "engine/game_rules.h"
#include "history/draw_records.h"

namespace bv::shell {

namespace {

QString date_text(const std::string& iso) {
    LocalDateTime when;
    if (iso.empty() || !parse_iso_datetime(iso, when))
        return QString::fromStdString(iso);
    return QString("%1, %2 %3 %4")
        .arg(weekday_abbreviation(when.weekday()))
        .arg(when.day)
        .arg(month_abbreviation(when.month))
        .arg(when.year);
}

QString numbers_text(const Numbers& numbers) {
    return QString::fromStdString(format_numbers(numbers));
}

}  // namespace

DrawHistoryModel::DrawHistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

void DrawHistoryModel::set_history(GameHistory history) {
    beginResetModel();
    history_ = std::move(history);
    powerball_ = is_known_game(history_.game) && game_rules(history_.game).has_powerball();
    endResetModel();
}

int DrawHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(history_.draws.size());
}

int DrawHistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant DrawHistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DrawRecord& draw = draw_at(index.row());
    if (role == Qt::TextAlignmentRole)
        return index.column() == DRAW_COLUMN ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole && role != SORT_ROLE)
        return {};
    const bool sort = role == SORT_ROLE;
    switch (index.column()) {
        case DRAW_COLUMN:
            if (sort)
                return draw.draw_number ? QVariant(static_cast<qlonglong>(*draw.draw_number))
                                        : QVariant(static_cast<qlonglong>(index.row()));
            return draw.draw_number ? QString::number(*draw.draw_number) : QString();
        case DATE_COLUMN:
            return sort ? QVariant(QString::fromStdString(draw.date)) : QVariant(date_text(draw.date));
        case NUMBERS_COLUMN:
            return numbers_text(draw.main);
        case SECONDARY_COLUMN:
            return numbers_text(draw.secondary);
        default:
            return {};
    }
}

QVariant DrawHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
        case DRAW_COLUMN:
            return QStringLiteral("Draw");
        case DATE_COLUMN:
            return QStringLiteral("Date");
        case NUMBERS_COLUMN:
            return QStringLiteral("Winning Numbers");
        case SECONDARY_COLUMN:
            return powerball_ ? QStringLiteral("Powerball") : QStringLiteral("Supplementary");
        default:
            return {};
    }
}

std::optional<Numbers> parse_number_filter(const std::string& text) {
    auto typed = parse_number_list(text);
    if (!typed)
        return {};
    Numbers numbers;
    for (int number : *typed) {
        if (std::find(numbers.begin(), numbers.end(), number) == numbers.end())
            numbers.push_back(number);
    }
    return numbers;
}

DrawFilterProxy::DrawFilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(DrawHistoryModel::SORT_ROLE);
}

void DrawFilterProxy::set_numbers(Numbers numbers) {
    numbers_ = std::move(numbers);
    invalidateFilter();
}

void DrawFilterProxy::set_date_range(std::string from, std::string to) {
    date_from_ = std::move(from);
    date_to_ = std::move(to);
    invalidateFilter();
}

void DrawFilterProxy::set_draw_range(std::optional<std::int64_t> from, std::optional<std::int64_t> to) {
    draw_from_ = from;
    draw_to_ = to;
    invalidateFilter();
}

bool DrawFilterProxy::filterAcceptsRow(int source_row, const QModelIndex&) const {
    const auto* model = static_cast<const DrawHistoryModel*>(sourceModel());
    const DrawRecord& draw = model->draw_at(source_row);
    for (int number : numbers_) {
        if (std::find(draw.main.begin(), draw.main.end(), number) == draw.main.end())
            return false;
    }
    if ((!date_from_.empty() || !date_to_.empty()) && draw.date.empty())
        return false;
    if (!date_from_.empty() && draw.date < date_from_)
        return false;
    if (!date_to_.empty() && draw.date > date_to_)
        return false;
    if ((draw_from_ || draw_to_) && !draw.draw_number)
        return false;
    if (draw_from_ && *draw.draw_number < *draw_from_)
        return false;
    if (draw_to_ && *draw.draw_number > *draw_to_)
        return false;
    return true;
}

std::vector<NumberSummary> summarize_numbers(const GameHistory& history) {
    if (!is_known_game(history.game))
        return {};
    const GameRules& rules = game_rules(history.game);
    Draws draws;
    Numbers history_numbers;
    for (const auto& draw : history.draws) {
        draws.push_back(draw.main);
        history_numbers.insert(history_numbers.end(), draw.main.begin(), draw.main.end());
    }
    std::vector<NumberSummary> rows(static_cast<std::size_t>(rules.range));
    for (int n = 1; n <= rules.range; ++n)
        rows[static_cast<std::size_t>(n - 1)].number = n;
    for (std::size_t i = 0; i < draws.size(); ++i) {
        for (int number : draws[i]) {
            if (number < 1 || number > rules.range)
                continue;
            auto& row = rows[static_cast<std::size_t>(number - 1)];
            ++row.times_drawn;
            row.last_seen = i;
            row.draws_since = draws.size() - 1 - i;
        }
    }
    // Hot, cold and overdue as the run computes them, so the two never disagree.
    const auto [hot, cold] = get_hot_cold(history_numbers);
    for (int number : hot)
        rows[static_cast<std::size_t>(number - 1)].hot = true;
    for (int number : cold)
        rows[static_cast<std::size_t>(number - 1)].cold = true;
    for (int number : get_overdue_numbers(draws, rules.range))
        rows[static_cast<std::size_t>(number - 1)].overdue = true;
    return rows;
}

NumberSummaryModel::NumberSummaryModel(QObject* parent) : QAbstractTableModel(parent) {}

void NumberSummaryModel::set_history(const GameHistory& history) {
    beginResetModel();
    rows_ = summarize_numbers(history);
    draws_ = history.draws;
    endResetModel();
}

int NumberSummaryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int NumberSummaryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant NumberSummaryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const NumberSummary& row = rows_[static_cast<std::size_t>(index.row())];
    if (role != Qt::DisplayRole && role != SORT_ROLE)
        return {};
    const bool sort = role == SORT_ROLE;
    // Never drawn sorts as the longest wait.
    const qlonglong never = static_cast<qlonglong>(draws_.size()) + 1;
    switch (index.column()) {
        case NUMBER_COLUMN:
            return sort ? QVariant(row.number) : QVariant(QString::asprintf("%02d", row.number));
        case TIMES_COLUMN:
            return row.times_drawn;
        case LAST_SEEN_COLUMN: {
            if (!row.last_seen)
                return sort ? QVariant(QString()) : QVariant(QStringLiteral("never"));
            const DrawRecord& draw = draws_[*row.last_seen];
            if (sort)
                return static_cast<qlonglong>(*row.last_seen);
            QString text = draw.draw_number ? QString("Draw %1").arg(*draw.draw_number) : QString();
            if (!draw.date.empty())
                text += (text.isEmpty() ? "" : ", ") + date_text(draw.date);
            return text;
        }
        case SINCE_COLUMN:
            if (!row.draws_since)
                return sort ? QVariant(never) : QVariant(QStringLiteral("-"));
            return static_cast<qlonglong>(*row.draws_since);
        case FLAGS_COLUMN: {
            QStringList flags;
            if (row.hot)
                flags << "Hot";
            if (row.cold)
                flags << "Cold";
            if (row.overdue)
                flags << "Overdue";
            return flags.join(", ");
        }
        default:
            return {};
    }
}

QVariant NumberSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static constexpr const char* TITLES[] = {"Number", "Times Drawn", "Last Seen", "Draws Since",
                                             "Run Sees It As"};
    return section >= 0 && section < COLUMN_COUNT ? QVariant(QString(TITLES[section])) : QVariant();
}

}  // namespace bv::shell
