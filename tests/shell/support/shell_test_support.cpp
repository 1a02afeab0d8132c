#include "shell_test_support.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include <QCoreApplication>
#include <QTextDocument>

#include "common/workspace.h"
#include "shell/support/worker.h"

namespace bv::test {

void FakeDialogs::show_info(QWidget*, const QString& title, const QString& text) {
    shown.push_back({"info", title, text});
}

void FakeDialogs::show_error(QWidget*, const QString& title, const QString& text) {
    shown.push_back({"error", title, text});
}

bool FakeDialogs::ask_yes_no(QWidget*, const QString& title, const QString& text) {
    shown.push_back({"question", title, text});
    return yes_answer;
}

std::optional<QString> FakeDialogs::ask_save_file(QWidget*, const bv::shell::FileDialogRequest& request) {
    file_requests.push_back(request);
    return save_answer;
}

std::optional<QString> FakeDialogs::ask_open_file(QWidget*, const bv::shell::FileDialogRequest& request) {
    file_requests.push_back(request);
    return open_answer;
}

std::optional<QString> FakeDialogs::ask_text(QWidget*, const QString&, const QString&, const QString&) {
    return text_answer;
}

QString FakeDialogs::open_url(const QString& address) {
    opened_urls.push_back(address);
    return open_url_error;
}

ShellWorkspace::ShellWorkspace(bool with_seed_data) {
    namespace fs = std::filesystem;
    const fs::path source(BV_SOURCE_DIR);
    fs::copy(source / "assets", root() / "assets", fs::copy_options::recursive);
    if (with_seed_data)
        fs::copy(source / "data", root() / "data", fs::copy_options::recursive);
    fs::copy_file(source / "VERSION", root() / "VERSION");
}

bv::shell::OfficialFetch InstantFetch::function() const {
    auto lock = mutex;
    auto list = calls;
    return [lock, list](const std::string& game) {
        {
            const std::lock_guard guard(*lock);
            list->push_back(game);
        }
        return sample_official_record(game);
    };
}

std::vector<std::string> InstantFetch::seen() const {
    const std::lock_guard guard(*mutex);
    return *calls;
}

bv::shell::OfficialFetch GatedFetch::function() {
    auto state = state_;
    return [state](const std::string& game) -> bv::OfficialGameData {
        auto request = std::make_shared<Request>();
        request->game = game;
        std::unique_lock lock(state->mutex);
        state->requests.push_back(request);
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return request->answer || request->failure; });
        if (request->failure)
            throw std::runtime_error(*request->failure);
        return *request->answer;
    };
}

bool GatedFetch::wait_for_requests(std::size_t count, int timeout_ms) {
    // Events keep flowing while waiting: a request may need a timer or a queued call of
    // the GUI thread before its worker starts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true) {
        {
            std::unique_lock lock(state_->mutex);
            if (state_->changed.wait_for(lock, std::chrono::milliseconds(20),
                                         [&] { return state_->requests.size() >= count; })) {
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents();
    }
}

void GatedFetch::release(std::size_t index, const bv::OfficialGameData& record) {
    const std::lock_guard lock(state_->mutex);
    state_->requests.at(index)->answer = record;
    state_->changed.notify_all();
}

void GatedFetch::release_all_with_failure(const std::string& message) {
    const std::lock_guard lock(state_->mutex);
    for (auto& request : state_->requests) {
        if (!request->answer)
            request->failure = message;
    }
    state_->changed.notify_all();
}

std::vector<std::string> GatedFetch::games() const {
    const std::lock_guard lock(state_->mutex);
    std::vector<std::string> list;
    for (const auto& request : state_->requests)
        list.push_back(request->game);
    return list;
}

bv::OfficialGameData sample_official_record(const std::string& game, const std::string& headline,
                                            const bv::Numbers& latest_numbers) {
    bv::OfficialGameData record;
    record.game = game;
    record.status = "ok";
    record.headline = headline.empty() ? game + " jackpot $5 Million" : headline;
    record.offer_label = "Division 1: $5 Million";
    record.draw_schedule = "Draws every Saturday night";
    record.number_rules = "Pick 6 numbers from 1 to 45";
    record.winning_summary = "Match all six main numbers";
    record.page_timestamp = "2026-03-14 19:05:07";
    record.play_url = "https://example.invalid/play";
    record.how_to_play_url = "https://example.invalid/how-to-play";
    record.results_url = "https://example.invalid/results";
    record.latest_numbers = latest_numbers;
    return record;
}

bv::OfficialGameData offline_official_record(const std::string& game, const std::string& notes) {
    auto record = sample_official_record(game, game + " official pages loaded");
    record.page_timestamp.clear();
    record.draw_schedule.clear();
    record.offer_label.clear();
    record.play_url.clear();
    record.how_to_play_url.clear();
    record.results_url.clear();
    record.latest_numbers.clear();
    record.status = "error";
    record.notes = notes;
    return record;
}

bool workers_have_ended() {
    return bv::shell::wait_for_workers(std::chrono::seconds(30));
}

std::vector<bv::TrackedResult> track_and_show(bv::shell::App& app, const std::string& game,
                                              const bv::OfficialGameData& record) {
    bv::shell::TrackedFetch tracked =
        bv::shell::track_record(game, record, app.vault().vault_file, bv::current_workspace().told_wins());
    app.show_vault_tracking(game, tracked);
    return tracked.updates;
}

std::unique_ptr<bv::shell::App> make_test_app(std::shared_ptr<FakeDialogs> dialogs,
                                              bv::shell::OfficialFetch fetch, bool begin_session) {
    bv::shell::AppServices services;
    services.dialogs = std::move(dialogs);
    services.fetch_official_data = std::move(fetch);
    services.begin_session = begin_session;
    return std::make_unique<bv::shell::App>(std::move(services));
}

QString shown_tooltip(const QWidget& widget) {
    const QString tooltip = widget.toolTip();
    if (!Qt::mightBeRichText(tooltip))
        return tooltip;
    QTextDocument document;
    document.setHtml(tooltip);
    return document.toPlainText();
}

void choose_option(QComboBox* menu, const QString& value) {
    const int target = menu->findText(value);
    if (target < 0)
        throw std::runtime_error("no menu value " + value.toStdString());
    // As a pick from the open list: one `activated` for the chosen value, none for the
    // values in between (keyboard stepping would activate each of them).
    menu->setCurrentIndex(target);
    emit menu->activated(target);
}

}  // namespace bv::test
