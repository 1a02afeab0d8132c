#pragma once

#include <QWidget>

#include "history/game_history.h"

class QLabel;
class QPushButton;
class QLineEdit;
class QShowEvent;
class QSplitter;
class QTableView;

namespace bv::shell {

class DrawHistoryModel;
class DrawFilterProxy;
class NumberSummaryModel;

// "Draw History": the loaded draws of one game in a sortable table with filters by
// numbers, dates and draw numbers, beside the per-number summary the run works from.
class DrawHistoryWindow : public QWidget {
    Q_OBJECT
public:
    // Its parts, by object name: "drawHistoryTitleLabel", "drawHistoryStatusLabel",
    // "drawHistoryGapsLabel", "drawHistoryFillGapsButton", the filters
    // "drawHistoryNumbersEntry", "drawHistoryDateFromEntry", "drawHistoryDateToEntry",
    // "drawHistoryDrawFromEntry" and "drawHistoryDrawToEntry", the tables
    // "drawHistoryTable" and "numberSummaryTable", and the model "drawHistoryModel".
    DrawHistoryWindow(QWidget* owner, GameHistory history);

    // Shows another history (after an import or a backfill, or another game).
    void set_history(GameHistory history);
    // The game whose history is on show.
    const std::string& game() const;
    void bring_to_front();

signals:
    // The user asked to fill the missing draws from the results service.
    void fill_gaps_requested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void share_width();
    // Holds the window's content and scrolls it when the screen makes the window small.
    QWidget* body_ = nullptr;
    void build_filters(QWidget* parent);
    void apply_filters();
    void show_counts();
    void show_gaps();

    QString filter_problem_;
    QLabel* title_label_ = nullptr;
    QLabel* status_label_ = nullptr;  // the history's status, or how many draws are shown
    QLabel* gaps_label_ = nullptr;    // which draws are missing, shown only when some are
    QPushButton* fill_gaps_button_ = nullptr;
    QLineEdit* numbers_entry_ = nullptr;
    QLineEdit* date_from_entry_ = nullptr;
    QLineEdit* date_to_entry_ = nullptr;
    QLineEdit* draw_from_entry_ = nullptr;
    QLineEdit* draw_to_entry_ = nullptr;
    QTableView* draws_view_ = nullptr;
    QTableView* summary_view_ = nullptr;
    QSplitter* splitter_ = nullptr;
    bool width_shared_ = false;
    DrawHistoryModel* draws_model_ = nullptr;
    DrawFilterProxy* draws_proxy_ = nullptr;
    NumberSummaryModel* summary_model_ = nullptr;
};

}  // namespace bv::shell
