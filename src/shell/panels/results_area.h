#pragma once

#include <optional>
#include <string>

#include <QScrollArea>

#include "common/records.h"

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

private:
    void append(QWidget* widget);

    UiImageCache& images_;
    QWidget* results_frame_ = nullptr;
    QVBoxLayout* results_layout_ = nullptr;
};

}  // namespace bv::shell
