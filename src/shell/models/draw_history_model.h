#pragma once

#include <string>

#include <QAbstractTableModel>
#include <QString>

#include "history/game_history.h"

namespace bv::shell {

// The draws of one loaded history as a table: draw number, date, winning numbers and
// supplementaries or Powerball. Display texts for people; SORT_ROLE gives values that
// sort right (numbers as numbers, dates as ISO text).
class DrawHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int DRAW_COLUMN = 0;
    static constexpr int DATE_COLUMN = 1;
    static constexpr int NUMBERS_COLUMN = 2;
    static constexpr int SECONDARY_COLUMN = 3;
    static constexpr int COLUMN_COUNT = 4;
    static constexpr int SORT_ROLE = Qt::UserRole + 1;

    explicit DrawHistoryModel(QObject* parent = nullptr);

    void set_history(GameHistory history);
    const GameHistory& history() const { return history_; }
    const DrawRecord& draw_at(int row) const { return history_.draws[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    GameHistory history_;
    bool powerball_ = false;
};

// A stored draw date as the tables show it ("Sat, 6 Jan 2024"); a text that is no date as it is.
QString draw_date_text(const std::string& iso);

}  // namespace bv::shell
