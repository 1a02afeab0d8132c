#pragma once

#include <array>

namespace bv::shell {

// The main window's keys; the help guide lists this same table.
struct KeyboardShortcut {
    enum class Command { Help, Refresh, Generate, Quit };
    Command command;
    const char* keys;  // in QKeySequence's portable form
    const char* what;
};

inline constexpr std::array<KeyboardShortcut, 4> MAIN_WINDOW_SHORTCUTS = {{
    {KeyboardShortcut::Command::Help, "F1", "Help & Draw Guide"},
    {KeyboardShortcut::Command::Refresh, "F5", "Refresh the official data"},
    {KeyboardShortcut::Command::Generate, "Ctrl+G", "Generate Picks"},
    {KeyboardShortcut::Command::Quit, "Ctrl+Q", "Quit"},
}};

}  // namespace bv::shell
