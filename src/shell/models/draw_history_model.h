#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include "history/draw_records.h"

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

// "7 23" or "7, 23": the numbers a draw must all hold; nullopt when the text holds
// anything but whole numbers (an empty text is no filter: an empty list). A number
// typed twice counts once.
std::optional<Numbers> parse_number_filter(const std::string& text);

// The draws whose main numbers hold every chosen number and that lie in the date range and the draw-number
// range (each bound optional, inclusive).
class DrawFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit DrawFilterProxy(QObject* parent = nullptr);

    void set_numbers(Numbers numbers);
    // "yyyy-mm-dd" bounds; empty for none.
    void set_date_range(std::string from, std::string to);
    void set_draw_range(std::optional<std::int64_t> from, std::optional<std::int64_t> to);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    Numbers numbers_;
    std::string date_from_, date_to_;
    std::optional<std::int64_t> draw_from_, draw_to_;
};

// One number of the game's range as the run sees the history: how often it was drawn as
// a main number, the last draw that held it, how many draws have come since, and
// whether the run counts it hot, cold or overdue (the engine's own functions decide).
struct NumberSummary {
    int number = 0;
    int times_drawn = 0;
    std::optional<std::size_t> last_seen;  // index into the draws
    std::optional<std::size_t> draws_since;
    bool hot = false, cold = false, overdue = false;
};
std::vector<NumberSummary> summarize_numbers(const GameHistory& history);

class NumberSummaryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int NUMBER_COLUMN = 0;
    static constexpr int TIMES_COLUMN = 1;
    static constexpr int LAST_SEEN_COLUMN = 2;
    static constexpr int SINCE_COLUMN = 3;
    static constexpr int FLAGS_COLUMN = 4;
    static constexpr int COLUMN_COUNT = 5;
    static constexpr int SORT_ROLE = DrawHistoryModel::SORT_ROLE;

    explicit NumberSummaryModel(QObject* parent = nullptr);

    void set_history(const GameHistory& history);
    const std::vector<NumberSummary>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<NumberSummary> rows_;
    std::vector<DrawRecord> draws_;
};

}  // namespace bv::shell
