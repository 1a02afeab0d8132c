#pragma once

#include <string>
#include <unordered_map>

#include "common/workspace.h"

namespace bv {

// The per-number adjustments of learning.json ("weights": {"7": 10, ...}). Anything
// that is not a whole number under its decimal key reads as no entry.
struct Learning {
    std::unordered_map<std::string, long long> weights;

    long long adjustment(int number) const;
    // max(adjustment + 5, 1): every number stays drawable.
    double effective_weight(int number) const;
};

// Reads the workspace's learning.json whole. A missing, unreadable or malformed
// document gives empty weights.
Learning load_learning(const Workspace& workspace);

}  // namespace bv
