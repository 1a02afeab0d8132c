#pragma once

#include <cstddef>

#include "common/json_document.h"

namespace bv::test {

// Two values alike down to the kind of every number, which == does not tell apart (1u == 1).
inline bool same_kinds(const Json& a, const Json& b) {
    if (a.type() != b.type() || a.size() != b.size())
        return false;
    if (a.is_object()) {
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            if (ia.key() != ib.key() || !same_kinds(*ia, *ib))
                return false;
        }
        return true;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!same_kinds(a[i], b[i]))
                return false;
        }
        return true;
    }
    return a == b;
}

}  // namespace bv::test
