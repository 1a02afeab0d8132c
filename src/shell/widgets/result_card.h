#pragma once

#include <optional>
#include <string>

#include <QFrame>

#include "common/records.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace bv::shell {

class ChipRow;

// One line of a run or check; it keeps no data beyond its widgets. Its look comes from
// style_sheet(), set once on the results area, so building a card parses no CSS.
class ResultCard : public QFrame {
    Q_OBJECT
public:
    // `note` is a small line under the numbers (the odds of a system game); none when empty.
    ResultCard(QWidget* parent, const std::string& title, const Numbers& numbers, std::optional<int> score,
               const std::string& bonus_label = {}, const Numbers& bonus_numbers = {},
               const std::string& note = {});

    // Shows another line in the same card; the parts this line lacks are removed.
    void show_line(const std::string& title, const Numbers& numbers, std::optional<int> score,
                   const std::string& bonus_label = {}, const Numbers& bonus_numbers = {},
                   const std::string& note = {});

    // Green from 80, yellow from 60, red below.
    static QString score_color(int score);
    // A title holding "BEST" in any letter case.
    static bool is_best_title(const std::string& title);
    // The rules for every card of the results area.
    static QString style_sheet();

private:
    void show_score(std::optional<int> score);
    void show_bonus(const std::string& bonus_label, const Numbers& bonus_numbers);
    void show_note(const std::string& note);

    QVBoxLayout* layout_ = nullptr;
    QHBoxLayout* title_row_ = nullptr;
    QLabel* title_label_ = nullptr;
    QLabel* score_badge_ = nullptr;
    ChipRow* chips_ = nullptr;
    QHBoxLayout* bonus_row_ = nullptr;
    QLabel* bonus_label_ = nullptr;
    ChipRow* bonus_chips_ = nullptr;
    QLabel* note_label_ = nullptr;
};

}  // namespace bv::shell
