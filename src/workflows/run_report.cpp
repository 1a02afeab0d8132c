#include "workflows/run_report.h"

namespace bv {

std::vector<RunResult> RunReport::results() const {
    std::vector<RunResult> list;
    for (const auto& section : sections) {
        for (const auto& card : section.cards) {
            if (card.kind == ReportCard::Kind::Result)
                list.push_back(card.result);
        }
    }
    return list;
}

}  // namespace bv
