#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QSortFilterProxyModel>

#include "common/records.h"

namespace bv::shell {

// "7 23" or "7, 23": the numbers a draw must all hold, read as a workbook cell's list;
// nullopt when the text is no such list (an empty text is no filter: an empty list).
// A number typed twice counts once.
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

}  // namespace bv::shell
