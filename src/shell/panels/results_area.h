#pragma once

#include <optional>
#include <string>
#include <vector>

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

    // Replaces what is on show with the cards and headings added while it lives, holding
    // the painting meanwhile. An added item takes over a shown widget of its kind (a
    // heading or insight card of the same title, any result card), so a repeated run
    // builds and polishes no new widget; the widgets left over go when it ends.
    class Rebuild {
    public:
        explicit Rebuild(ResultsArea& area);
        ~Rebuild();
        Rebuild(const Rebuild&) = delete;
        Rebuild& operator=(const Rebuild&) = delete;

    private:
        ResultsArea& area_;
    };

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
    void begin_rebuild();
    void end_rebuild();
    // The first reusable widget of the kind, taken out of the reusable ones; null when none.
    QWidget* take_reusable(const QString& kind);
    void append(QWidget* widget);

    UiImageCache& images_;
    QWidget* results_frame_ = nullptr;
    QVBoxLayout* results_layout_ = nullptr;
    // Lives among the cards, so clearing them takes it too.
    QPointer<QLabel> results_game_label_;
    // The widgets of the previous content while a rebuild may reuse them, in display order.
    std::vector<QPointer<QWidget>> reusable_;
};

}  // namespace bv::shell
