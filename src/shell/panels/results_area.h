#pragma once

#include <optional>
#include <string>

#include <QPointer>
#include <QScrollArea>

#include "common/records.h"

class QLabel;
class QVBoxLayout;

namespace bv::shell {

class UiImageCache;

// The scrolling results column: the section headings, result cards and insight cards of
// a run or check, or the welcome card when there is nothing to show.
class ResultsArea : public QScrollArea {
    Q_OBJECT
public:
    ResultsArea(QWidget* parent, UiImageCache& images);

    // Removes every card and heading.
    void clear();
    // The welcome card alone.
    void show_empty_state();
    void add_section(const std::string& title, const std::string& icon_file = {});
    void add_result_card(const std::string& title, const Numbers& numbers, std::optional<int> score,
                         const std::string& bonus_label = {}, const Numbers& bonus_numbers = {},
                         const std::string& note = {});
    void add_insight_card(const std::string& title, const std::string& body,
                          const std::string& icon_file = "results.png");
    // The line above the cards that names the game they belong to, marked when the game
    // menu has moved on to another; an empty `results_game` removes it.
    void set_results_game(const std::string& results_game, const std::string& selected_game);

private:
    void append(QWidget* widget);

    UiImageCache& images_;
    QWidget* results_frame_ = nullptr;
    QVBoxLayout* results_layout_ = nullptr;
    // Lives among the cards, so clearing them takes it too.
    QPointer<QLabel> results_game_label_;
};

}  // namespace bv::shell
