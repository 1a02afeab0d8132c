#include "engine/learning.h"

#include <algorithm>

#include "common/json_document.h"

namespace bv {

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
        if (auto adjustment = json_whole_number(value))
            learning.weights[key] = *adjustment;
    }
    return learning;
}

}  // namespace bv
