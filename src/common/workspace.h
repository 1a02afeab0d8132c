#pragma once

#include <filesystem>

namespace bv {

// The folder a run reads and writes and the place of each document in it. Stores and
// workflows are handed one and never find paths themselves, so a test or a second
// workspace is only another root.
struct Workspace {
    std::filesystem::path root;

    std::filesystem::path vault() const { return root / "line_vault.json"; }
    std::filesystem::path accounts() const { return root / "account_access.json"; }
    std::filesystem::path learning() const { return root / "learning.json"; }
    std::filesystem::path run_log() const { return root / "auto_history.json"; }
    // A release feed the user placed here; the shipped one has the same name.
    std::filesystem::path release_feed() const { return root / "release_feed.json"; }
    // The wins already told to the user, so the window and the watcher tell each once.
    std::filesystem::path told_wins() const { return root / "told_wins.json"; }
    // The desktop window's own settings (the tray choice).
    std::filesystem::path desktop_settings() const { return root / "desktop_settings.json"; }
    // The game workbooks; each game's file name is the history layer's to decide.
    std::filesystem::path workbooks() const { return root / "data"; }
};

// The workspace of this process: runtime_base_path(), decided once per process.
Workspace current_workspace();

}  // namespace bv
