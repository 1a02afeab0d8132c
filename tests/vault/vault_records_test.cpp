/*
 * Checks that saved lines and tracked results survive the trip from JSON into their records and
 * back, and how odd number forms are read. Each stored entry is parsed, turned into a record,
 * written as JSON again and compared as text with the parsed entry. The two round-trip suites
 * share one parameter type but have entries of their own. The last test goes one way only, since
 * input such as 1.0, read as 1, would not come back the same.
 */
#include "vault/vault_records.h"

#include <gtest/gtest.h>

#include <string>

namespace bv {
namespace {

// Entries in their stored form, each with a key this program does not know.
struct StoredEntryCase {
    // Becomes the ending of the test's name, so it may hold only letters, digits and underscores
    // and must be unique within its suite.
    const char* name;
    const char* entry;
};

class StoredSavedLine : public testing::TestWithParam<StoredEntryCase> {};

TEST_P(StoredSavedLine, IsWrittenBackAsItWasRead) {
    const Json entry = Json::parse(GetParam().entry);
    // Comparing the dumps is stricter than comparing the Json values: 88 and 88.0 are equal as
    // values but differ as text, so a score that changed its number type fails here.
    EXPECT_EQ(to_json(saved_line_from_json(entry)).dump(), entry.dump());
}

// The unknown key holds an object in the first entry and a plain true in the second. The second
// also has a null score, empty strings and empty lists, which must be written as they are, neither
// left out nor turned into 0.
INSTANTIATE_TEST_SUITE_P(
    Entries, StoredSavedLine,
    testing::Values(StoredEntryCase{"a_scored_line_with_a_note_of_the_user",
                                    R"({"id": "0a1b2c3d4e5f", "game": "Powerball", "name": "Pick",
                                        "numbers": [1, 2, 3, 4, 5, 6, 7], "bonus_label": "Powerball",
                                        "bonus_numbers": [9], "result_type": "Prediction", "score": 88,
                                        "created_at": "2025-03-01T20:00:00", "draw_schedule": "Thursday",
                                        "draw_days": ["Thursday"], "note": {"colour": "green"}})"},
                    StoredEntryCase{"a_line_without_a_score",
                                    R"({"id": "0a1b2c3d4e5f", "game": "Oz Lotto", "name": "Pick",
                                        "numbers": [1, 2, 3, 4, 5, 6, 7], "bonus_label": "",
                                        "bonus_numbers": [], "result_type": "Saved Line", "score": null,
                                        "created_at": "2025-03-01T20:00:00", "draw_schedule": "",
                                        "draw_days": [], "pinned": true})"}),
    [](const auto& info) { return std::string(info.param.name); });

class StoredCheck : public testing::TestWithParam<StoredEntryCase> {};

TEST_P(StoredCheck, IsWrittenBackAsItWasRead) {
    const Json entry = Json::parse(GetParam().entry);
    EXPECT_EQ(to_json(tracked_result_from_json(entry)).dump(), entry.dump());
}

// The first entry has no "division", "prize_text" or "dividends", and writing it must not add
// them. The second keeps its draw number as the text "4500" and its null prize as null. Its counts
// fit its eight numbers: of the 28 games of six, nine hold 1, 2, 3 with 40 or 41 or both (6 + 3),
// and one holds 1, 2, 3 with 10, 11, 12.
INSTANTIATE_TEST_SUITE_P(
    Entries, StoredCheck,
    testing::Values(
        StoredEntryCase{"a_check_stored_before_divisions_were_kept",
                        R"({"saved_line_id": "0a1b2c3d4e5f", "saved_line_name": "Pick", "game": "Oz Lotto",
                            "draw_number": 1580, "draw_date": "2024-05-28T00:00:00",
                            "checked_at": "2024-05-29T08:00:00", "saved_numbers": [1, 2, 3, 4, 10, 11, 12],
                            "saved_bonus_numbers": [], "saved_draw_schedule": "", "saved_draw_days": [],
                            "draw_weekday": "Tuesday", "main_hits": 4, "hit_numbers": [1, 2, 3, 4],
                            "bonus_hit": false, "latest_main_numbers": [1, 2, 3, 4, 5, 6, 7],
                            "latest_bonus_numbers": [10, 40, 41], "match_label": "4/7 main",
                            "seen_by": "phone"})"},
        StoredEntryCase{
            "a_system_check_with_its_divisions_and_a_text_draw_number",
            R"({"saved_line_id": "0a1b2c3d4e5f", "saved_line_name": "System", "game": "Saturday Lotto",
                            "draw_number": "4500", "draw_date": "", "checked_at": "2025-03-01T21:00:00",
                            "saved_numbers": [1, 2, 3, 10, 11, 12, 40, 41], "saved_bonus_numbers": [],
                            "saved_draw_schedule": "Saturday", "saved_draw_days": ["Saturday"],
                            "draw_weekday": "Saturday", "main_hits": 3, "hit_numbers": [1, 2, 3],
                            "bonus_hit": false, "latest_main_numbers": [1, 2, 3, 4, 5, 6],
                            "latest_bonus_numbers": [40, 41], "match_label": "3/6 main", "supp_hits": 2,
                            "division": 5, "prize": null, "prize_text": "Division 5 x 9, Division 6 x 1",
                            "system_divisions": {"5": 9, "6": 1},
                            "dividends": [{"division": 5, "winners": null, "dividend": 30.5}],
                            "seen_by": "phone"})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Hand edits and other programs write numbers as reals; they read as the whole numbers
// they are, and anything else is no number.
TEST(StoredNumbers, ReadWholeRealsAsNumbersAndDropTheRest) {
    const SavedLine line =
        saved_line_from_json(Json::parse(R"({"numbers": [1.0, 2e0, 3.7, "4", 5, null], "score": 70.0})"));
    // 1.0 and 2e0 are whole and 5 is an integer already; 3.7, the text "4" and null are dropped
    // without failing the rest of the list.
    EXPECT_EQ(line.numbers, (Numbers{1, 2, 5}));
    EXPECT_EQ(line.score, 70);
    EXPECT_EQ(line.name, "Saved Line") << "a line without a name";
    const TrackedResult check = tracked_result_from_json(
        Json::parse(R"({"main_hits": 3.0, "draw_number": 4500.0, "prize_text": 5})"));
    EXPECT_EQ(check.main_hits, 3);
    EXPECT_EQ(check.draw_number.number, 4500);
    EXPECT_FALSE(check.winnings.has_value())
        << "a prize text that is no text keeps the check as stored before";
}

}  // namespace
}  // namespace bv
