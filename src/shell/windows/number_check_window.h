#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "engine/game_rules.h"

class QLineEdit;

namespace bv::shell {

class UiImageCache;

// The entry window of the number check, fixed to the game it was opened for.
class NumberCheckWindow : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<void(const std::string& main_text, const std::string& powerball_text)>;

    NumberCheckWindow(QWidget* owner, UiImageCache& images, const std::string& game_name,
                      const GameRules& rules, Submit on_submit);

    // Hands both texts, as typed, to the submit callback.
    void submit();
    void bring_to_front();
    void apply_window_icon();

    const std::string& game_name() const { return game_name_; }

    QLineEdit* main_entry = nullptr;
    QLineEdit* powerball_entry = nullptr;  // Powerball games only

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build_header(QWidget* parent);
    QLineEdit* add_entry(const QString& label, const QString& object_name, const QString& placeholder);
    void build_buttons();

    UiImageCache& images_;
    std::string game_name_;
    GameRules rules_;
    Submit on_submit_;
};

}  // namespace bv::shell
