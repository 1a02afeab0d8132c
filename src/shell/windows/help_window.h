#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "accounts/access_manager.h"
#include "common/records.h"
#include "engine/game_rules.h"
#include "vault/vault_manager.h"

class QTabWidget;
class QVBoxLayout;

namespace bv::shell {

class UiImageCache;

struct HelpSection {
    std::string title;
    std::string body;
};

// Everything the guide reports, gathered from the live state each time help opens.
struct HelpInputs {
    std::string game_name;
    GameRules rules;
    std::string data_file_name;
    // From the game's cached official record; empty without one.
    std::string draw_schedule;
    std::string winning_summary;
    Numbers latest_numbers;
    bool latest_merged = false;
    Numbers hot;
    Numbers cold;
    Numbers overdue;
    std::string site_time;
    std::string official_snapshot;
    std::string analytics_snapshot;
    VaultSnapshot vault;
    AccessSnapshot access;
    std::string app_version;
    std::string platform_label;
    std::string business_name;
    std::string update_summary;
    std::filesystem::path runtime_root;
};

// The nine sections of "Help & Draw Guide", in tab order.
std::vector<HelpSection> build_help_text(const HelpInputs& inputs);

// "Help & Draw Guide": one read-only text tab per section.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow(QWidget* owner, UiImageCache& images, const std::vector<HelpSection>& sections);

    // Rebuilds the tab view from the sections and selects the first tab.
    void set_help_sections(const std::vector<HelpSection>& sections);
    void bring_to_front();
    void apply_window_icon();

private:
    // Holds the window's content and scrolls it when the screen makes the window small.
    QWidget* body_ = nullptr;
    void build_header();
    void build_tabs();

    UiImageCache& images_;
    QTabWidget* tabview_ = nullptr;
};

}  // namespace bv::shell
