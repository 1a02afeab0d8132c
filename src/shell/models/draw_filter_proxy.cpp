#include "shell/models/draw_filter_proxy.h"

#include <algorithm>

#include "common/number_list.h"

#include "shell/models/draw_history_model.h"

namespace bv::shell {

std::optional<Numbers> parse_number_filter(const std::string& text) {
    auto typed = read_number_list(text, ListSeparators::CommasAndBlanks);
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

}  // namespace bv::shell
