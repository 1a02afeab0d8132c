/*
 * Checks that a win is handed out for telling just once, with a JSON record on disk as the memory
 * between calls. Each call returns the wins whose game, draw and line id key is not yet recorded
 * and adds those keys. The tests therefore depend on call order: every call sees what the earlier
 * ones wrote.
 */
#include "workflows/draw_watch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/atomic_file.h"
#include "common/json_document.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

WinNotice win(const char* game, int draw, const char* line_id) {
    WinNotice notice;
    notice.game = game;
    notice.draw_number = DrawNumber{draw, ""};
    notice.saved_line_id = line_id;
    notice.division = 1;
    return notice;
}

std::vector<std::string> keys(const std::vector<WinNotice>& wins) {
    std::vector<std::string> out;
    for (const auto& notice : wins)
        out.push_back(win_key(notice));
    return out;
}

TEST(ToldWins, EachWinIsTakenOnceAcrossCallsAndWithinOne) {
    test::TempDir dir;
    const auto told = dir.path() / "told_wins.json";
    const auto a = win("Powerball", 1590, "aaa");
    const auto b = win("Powerball", 1590, "bbb");
    EXPECT_EQ(keys(take_untold_wins(told, {a, a})), std::vector<std::string>{"Powerball|1590|aaa"});
    EXPECT_EQ(keys(take_untold_wins(told, {a, b})), std::vector<std::string>{"Powerball|1590|bbb"});
    EXPECT_TRUE(take_untold_wins(told, {b, a}).empty());
    EXPECT_EQ(keys(take_untold_wins(told, {win("Powerball", 1591, "aaa")})),
              std::vector<std::string>{"Powerball|1591|aaa"});
}

// An unparsable record counts as empty. With a full record of draws 1 to MAX_TOLD_WINS, adding
// draw 0 pushes out key 1, so draw 1 is untold again. Telling it pushes out key 2, which is why
// the last check uses draw 3.
TEST(ToldWins, ABrokenRecordIsStartedAgainAndTheOldestKeysGoPastTheLimit) {
    test::TempDir dir;
    const auto told = dir.path() / "told_wins.json";
    write_file_atomic(told, "{not json");
    EXPECT_EQ(take_untold_wins(told, {win("Oz Lotto", 1, "x")}).size(), 1u);
    Json full = Json::array();
    for (int draw = 1; draw <= static_cast<int>(MAX_TOLD_WINS); ++draw)
        full.push_back("Oz Lotto|" + std::to_string(draw) + "|x");
    write_json_document(told, Json{{"told", full}});
    EXPECT_EQ(take_untold_wins(told, {win("Oz Lotto", 0, "x")}).size(), 1u);
    EXPECT_EQ(take_untold_wins(told, {win("Oz Lotto", 1, "x")}).size(), 1u) << "the first key was dropped";
    EXPECT_TRUE(take_untold_wins(told, {win("Oz Lotto", 3, "x")}).empty());
}

}  // namespace
}  // namespace bv
