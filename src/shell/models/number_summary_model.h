#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <QAbstractTableModel>

#include "history/game_history.h"
#include "shell/models/draw_history_model.h"

namespace bv::shell {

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
