#include "shell/models/number_summary_model.h"

#include <algorithm>

#include "engine/game_rules.h"

namespace bv::shell {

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
    // The last-seen draw is the one cell that may end in an ellipsis.
    if (role == Qt::ToolTipRole && index.column() == LAST_SEEN_COLUMN)
        role = Qt::DisplayRole;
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
                text += (text.isEmpty() ? "" : ", ") + draw_date_text(draw.date);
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
