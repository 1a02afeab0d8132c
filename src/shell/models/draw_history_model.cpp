#include "shell/models/draw_history_model.h"

#include "common/clock.h"
#include "engine/game_rules.h"

namespace bv::shell {

namespace {

QString numbers_text(const Numbers& numbers) {
    return QString::fromStdString(format_numbers(numbers));
}

}  // namespace

QString draw_date_text(const std::string& iso) {
    LocalDateTime when;
    if (iso.empty() || !parse_iso_datetime(iso, when))
        return QString::fromStdString(iso);
    return QString("%1, %2 %3 %4")
        .arg(weekday_abbreviation(when.weekday()))
        .arg(when.day)
        .arg(month_abbreviation(when.month))
        .arg(when.year);
}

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
            return sort ? QVariant(QString::fromStdString(draw.date)) : QVariant(draw_date_text(draw.date));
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

}  // namespace bv::shell
