// watch: fetches each game whose results are due, tracks the vault and tells new wins.
#include <algorithm>
#include <map>
#include <ostream>
#include <thread>

#include "cli/command.h"
#include "cli/desktop_notify.h"
#include "cli/verbs.h"
#include "common/json_document.h"
#include "common/workspace.h"
#include "official/sources.h"
#include "workflows/draw_watch.h"
#include "workflows/fetch_official.h"

namespace bv::cli {

namespace {

// Plain copies of the parsed flags, so the helpers below need not know the parser.
struct WatchOptions {
    bool once = false;
    bool json = false;
    bool notify = false;
};

// Turns the moment a draw was due into its draw day, with no zero padding: day 5 is written "5",
// not "05".
std::string draw_date_text(TimePoint due) {
    int year = 0, month = 0, day = 0;
    civil_from_days(draw_day_of(due), year, month, day);
    return std::to_string(day) + " " + month_abbreviation(month) + " " + std::to_string(year);
}

// Failures go to err and wins to out, so a reader of out sees results only. One game can give both
// lines, a failed fetch and the end of its retries.
void print_pass(const WatchPass& pass, const WatchOptions& options, std::ostream& out, std::ostream& err) {
    for (const auto& game : pass.games) {
        if (!game.failure.empty())
            err << game.game << ": fetch failed: " << game.failure << "\n";
        if (game.status.state == DrawWatchStatus::State::GaveUp)
            err << game.game << ": no results for the draw of " << draw_date_text(game.status.due)
                << " after a day of checking; stopped until the next draw\n";
    }
    for (const auto& error : pass.errors)
        err << error << "\n";
    if (options.json) {
        // Starts as an empty array, so a pass without wins still prints an object with an empty
        // "hits" list.
        Json hits = Json::array();
        for (const auto& win : pass.wins)
            hits.push_back(to_json(win));
        out << dump_json_document(Json{{"hits", hits}}) << "\n";
    } else {
        for (const auto& win : pass.wins)
            out << win.text << "\n";
    }
    // The watch loop may sleep for a long time after this. Without the flush, a reader on a pipe
    // could wait that long for wins still held in the buffer.
    out.flush();
}

// Stops at the first failure, so a missing notification service is reported once per pass rather
// than once per win. The wins are not lost, since print_pass has already written them.
void notify_wins(const WatchPass& pass, std::ostream& err) {
    for (const auto& win : pass.wins) {
        std::string failure;
        if (!send_desktop_notification("Ballvane: a saved line won", win.text, failure)) {
            err << "desktop notification not sent: " << failure << "\n";
            return;
        }
    }
}

// Workspace and sources are looked up again on each pass. The fetch is handed over as a function,
// so run_watch_pass decides which games to call it for; attempts tells it when each game was last
// tried.
WatchPass watch_once(const WatchOptions& options, const std::map<std::string, TimePoint>& attempts,
                     std::ostream& out, std::ostream& err) {
    const Workspace workspace = current_workspace();
    const OfficialSources sources = official_sources_from_environment();
    const WatchPass pass = run_watch_pass(
        workspace,
        [&](const std::string& game) {
            return fetch_and_persist_official_data(workspace, game, sources, default_http_client());
        },
        now(), attempts);
    print_pass(pass, options, out, err);
    if (options.notify)
        notify_wins(pass, err);
    return pass;
}

int run_watch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    VerbOptions parser;
    const bool& once = parser.flag("--once");
    const bool& json = parser.flag("--json");
    const bool& notify = parser.flag("--notify");
    parser.parse(args);
    WatchOptions options;
    options.once = once;
    options.json = json;
    options.notify = notify;
    // A single look has no earlier attempts to pass on. Its fetch_failed flag decides the exit
    // code, whereas the loop below does not read it and carries on after a failed fetch.
    if (options.once)
        return watch_once(options, {}, out, err).fetch_failed ? EXIT_FAILED : EXIT_OK;
    // Holds the start time of the last pass that fetched each game. It lives in memory only, so a
    // restarted watch begins without it.
    std::map<std::string, TimePoint> attempts;
    while (true) {
        // Taken before the pass, so the time recorded for an attempt does not shift by however
        // long the fetches took.
        const TimePoint started = now();
        const WatchPass pass = watch_once(options, attempts, out, err);
        for (const auto& game : pass.games) {
            // Games that were not fetched in this pass keep their earlier time.
            if (game.fetched)
                attempts[game.game] = started;
        }
        // The wake time may already have passed when a pass ran long: 3 seconds late gives -3
        // seconds, which is raised to 1. The minimum keeps the loop from spinning without a pause.
        std::this_thread::sleep_for(
            std::max(pass.next_wake - now(), TimePoint::duration(std::chrono::seconds(1))));
    }
}

}  // namespace

Command watch_command() {
    return Command{
        "watch", "fetch each game whose results are due, check the vault and tell new wins once",
        "ballvane-cli watch [--once] [--json] [--notify]\n"
        "  Looks at every game: one whose results are due (9pm Sydney time on its draw days) and\n"
        "  not yet in its workbook is fetched, appended and checked against the saved vault lines.\n"
        "  A due draw that has not arrived is tried again every 15 minutes, for a day. Each new\n"
        "  win is printed once, ever (told_wins.json in the workspace remembers it).\n"
        "  --once    one look, then exit (the systemd timer runs this); without it, keep watching\n"
        "  --json    one object per look: {\"hits\": [{game, draw_number, line_name, division,\n"
        "            prize, prize_text}]}\n"
        "  --notify  also show each win as a desktop notification (needs a session bus; without\n"
        "            one the win is printed only)\n"
        "  Exit status: 0 when the look ran, 1 when a fetch failed.\n"
        "  Timer: systemctl --user enable --now ballvane-watch.timer",
        run_watch};
}

}  // namespace bv::cli
