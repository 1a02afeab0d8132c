#pragma once

#include <optional>
#include <string>

#include <QFrame>

#include "common/records.h"

namespace bv::shell {

// One line of a run or check; it keeps no data once built. Its look comes from
// style_sheet(), set once on the results area, so building a card parses no CSS.
class ResultCard : public QFrame {
    Q_OBJECT
public:
    // `note` is a small line under the numbers (the odds of a system game); none when empty.
    ResultCard(QWidget* parent, const std::string& title, const Numbers& numbers, std::optional<int> score,
               const std::string& bonus_label = {}, const Numbers& bonus_numbers = {},
               const std::string& note = {});

    // Green from 80, yellow from 60, red below.
    static QString score_color(int score);
    // A title holding "BEST" in any letter case.
    static bool is_best_title(const std::string& title);
    // The rules for every card of the results area.
    static QString style_sheet();
};

}  // namespace bv::shell
