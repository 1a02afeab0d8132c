#include "engine/learning.h"

#include <algorithm>
#include <limits>

#include "common/json_document.h"

namespace bv {

namespace {

std::optional<long long> whole_number(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto raw = value.get<unsigned long long>();
        const auto cap = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        return static_cast<long long>(std::min(raw, cap));
    }
    if (value.is_number_integer())
        return value.get<long long>();
    return std::nullopt;
}

}  // namespace

long long Learning::adjustment(int number) const {
    auto it = weights.find(std::to_string(number));
    return it == weights.end() ? 0 : it->second;
}

double Learning::effective_weight(int number) const {
    return std::max(static_cast<double>(adjustment(number)) + 5.0, 1.0);
}

Learning load_learning(const Workspace& workspace) {
    Learning learning;
    const auto document = read_json_document(workspace.learning());
    if (!document || !document->is_object())
        return learning;
    const auto weights = document->find("weights");
    if (weights == document->end() || !weights->is_object())
        return learning;
    for (const auto& [key, value] : weights->items()) {
        if (auto adjustment = whole_number(value))
            learning.weights[key] = *adjustment;
    }
    return learning;
}

long long get_weight(const Workspace& workspace, int number) {
    return load_learning(workspace).adjustment(number);
}

}  // namespace bv
