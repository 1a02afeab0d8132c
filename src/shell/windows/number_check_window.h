#pragma once

#include <string>

#include <QWidget>

#include "engine/game_rules.h"

class QLineEdit;
class QPushButton;

namespace bv::shell {

class UiImageCache;

// The entry window of the number check, fixed to the game it was opened for.
class NumberCheckWindow : public QWidget {
    Q_OBJECT
public:
    // The entries are "mainNumbersEntry" and, for Powerball games, "powerballEntry".
    NumberCheckWindow(QWidget* owner, UiImageCache& images, const std::string& game_name,
                      const GameRules& rules);

    // Sends both texts, as typed, by check_requested; nothing once a check was accepted.
    void submit();
    // A check was accepted and runs: Check Numbers is disabled until the window closes.
    void hold_while_checking();
    void bring_to_front();
    void apply_window_icon();

    const std::string& game_name() const { return game_name_; }

signals:
    // The powerball text is empty for a game without a Powerball.
    void check_requested(const std::string& main_text, const std::string& powerball_text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Holds the window's content and scrolls it when the screen makes the window small.
    QWidget* body_ = nullptr;
    void build_header(QWidget* parent);
    QLineEdit* add_entry(const QString& label, const QString& object_name, const QString& placeholder);
    void build_buttons();

    UiImageCache& images_;
    std::string game_name_;
    GameRules rules_;
    QLineEdit* main_entry_ = nullptr;
    QLineEdit* powerball_entry_ = nullptr;  // Powerball games only
    QPushButton* check_button_ = nullptr;
    bool checking_ = false;
};

}  // namespace bv::shell
