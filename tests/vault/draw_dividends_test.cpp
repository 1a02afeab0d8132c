#include "vault/draw_dividends.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "common/json_document.h"
#include "support/official_records.h"
#include "support/temp_dir.h"
#include "vault/sqlite_connection.h"
#include "vault/vault_database.h"
#include "vault/vault_export.h"
#include "vault/vault_manager.h"

namespace bv::detail {
namespace {

namespace fs = std::filesystem;

struct SpanCase {
    const char* name;
    const char* record;
    const char* dividends;  // nullptr: none to share
};

class DividendsInRecord : public testing::TestWithParam<SpanCase> {};

TEST_P(DividendsInRecord, FindsOnlyTheRecordsOwnList) {
    const std::string record = GetParam().record;
    const auto span = dividends_in_record(record);
    if (!GetParam().dividends) {
        EXPECT_FALSE(span) << record.substr(span ? span->at : 0, span ? span->length : 0);
        return;
    }
    ASSERT_TRUE(span);
    EXPECT_EQ(record.substr(span->at, span->length), GetParam().dividends);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DividendsInRecord,
    testing::Values(
        SpanCase{
            "as_the_writer_puts_it",
            R"({"game":"Powerball","prize_text":"x","dividends":[{"division":1,"winners":0,"dividend":0.0}]})",
            R"([{"division":1,"winners":0,"dividend":0.0}])"},
        SpanCase{"first_with_blanks", R"({ "dividends" : [ 1 , [2] ] , "a" : {"b":[]} })", "[ 1 , [2] ]"},
        SpanCase{"after_strings_with_quotes_and_brackets", R"({"a\"]}":"\\","b":[{"c":"]"}],"dividends":[]})",
                 "[]"},
        SpanCase{"only_nested", R"({"extra":{"dividends":[{"division":1}]},"list":[{"dividends":[]}]})",
                 nullptr},
        SpanCase{"only_inside_a_string", R"({"note":"\"dividends\":[1]"})", nullptr},
        SpanCase{"not_a_list", R"({"dividends":null,"prize":1})", nullptr},
        SpanCase{"no_object", R"("dividends")", nullptr}, SpanCase{"an_empty_object", "{}", nullptr}),
    [](const testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.name); });

std::int64_t query(const fs::path& vault, const std::string& sql) {
    SqliteConnection connection(vault_database_path(vault), SqliteConnection::Access::ReadOnly);
    return connection.query_integer(sql);
}

// A document as the export writes it, with the checks of one draw sharing their dividends
// but for one edited by hand, a check of a draw without any and one with no game.
Json document_with_shared_dividends() {
    const Json shared = Json::parse(R"([{"division":1,"winners":0,"dividend":0.0},
        {"division":2,"winners":4,"dividend":25012.5}])");
    Json edited = shared;
    edited[1]["dividend"] = 25000.0;
    auto check = [](const std::string& id, int draw, const Json& dividends) {
        Json made = {{"saved_line_id", id},
                     {"game", "Oz Lotto"},
                     {"draw_number", draw},
                     {"main_hits", 2},
                     {"prize_text", "No prize division"}};
        if (!dividends.is_null())
            made["dividends"] = dividends;
        made["after"] = {{"dividends", "nested, kept"}};
        return made;
    };
    return Json{{"saved_lines", Json::array({Json{{"id", "aaaaaaaaaaaa"}, {"game", "Oz Lotto"}},
                                             Json{{"id", "bbbbbbbbbbbb"}, {"game", "Oz Lotto"}}})},
                {"tracked_results",
                 Json::array({check("aaaaaaaaaaaa", 1500, shared), check("bbbbbbbbbbbb", 1500, edited),
                              check("bbbbbbbbbbbb", 1500, shared), check("aaaaaaaaaaaa", 1501, {}),
                              Json{{"draw_number", 1500}, {"dividends", shared}}})}};
}

TEST(SharedDividends, AreStoredOnceAndExportedAsTheDocumentHadThem) {
    test::TempDir dir;
    const fs::path vault = dir / "line_vault.json";
    const std::string document = dump_json_document(document_with_shared_dividends());
    test::write_text_file(vault, document);
    ASSERT_TRUE(migrate_vault_document(vault).migrated);

    EXPECT_EQ(query(vault, "SELECT count(*) FROM tracked_results WHERE dividends_at IS NOT NULL"), 3)
        << "the first and third checks share their draw's, the one of no game its own draw's";
    EXPECT_EQ(query(vault,
                    "SELECT count(*) FROM tracked_results WHERE seq = 2 AND dividends_at IS NULL AND "
                    "record LIKE '%25000.0%'"),
              1)
        << "the edited check keeps its own";
    EXPECT_EQ(query(vault, "SELECT count(*) FROM draws WHERE dividends LIKE '%25012.5%'"), 2);
    EXPECT_EQ(query(vault, "SELECT count(*) FROM draws WHERE dividends IS NULL"), 1) << "draw 1501 has none";

    export_vault_document(vault, dir / "exported.json");
    EXPECT_EQ(test::read_text_file(dir / "exported.json"), document);
    std::map<std::optional<double>, int> by_second_dividend;
    for (const auto& check : get_game_snapshot("Oz Lotto", vault).tracked_results) {
        ASSERT_TRUE(check.winnings);
        const auto& dividends = check.winnings->dividends;
        ++by_second_dividend[dividends.size() > 1 ? dividends[1].dividend : std::nullopt];
    }
    EXPECT_EQ(by_second_dividend,
              (std::map<std::optional<double>, int>{{std::nullopt, 1}, {25000.0, 1}, {25012.5, 2}}));
}

// Tracking a draw stores its dividends with the draw and in no check; a later tracking of
// the same draw shares them too, and every check reads back with them.
TEST(SharedDividends, OfATrackedDrawAreKeptWithTheDraw) {
    test::TempDir dir;
    const fs::path vault = dir / "line_vault.json";
    RunResult pick;
    pick.numbers = {1, 2, 3, 4, 5, 6, 7};
    pick.bonus_numbers = {9};
    add_saved_lines("Powerball", {pick, pick, pick}, vault);
    const auto draw = test::latest_result_of(Json::parse(R"({"draw_number": 1600,
        "main_numbers": [1, 2, 3, 10, 11, 12, 13], "secondary_numbers": [9],
        "dividends": [{"division": 1, "winners": 1, "dividend": 1000000.0},
                      {"division": 8, "winners": 20000, "dividend": 15.45}]})"));
    ASSERT_EQ(track_latest_result("Powerball", draw, vault).size(), 3u);

    EXPECT_EQ(query(vault,
                    "SELECT count(*) FROM tracked_results WHERE dividends_at IS NULL OR "
                    "record LIKE '%winners%'"),
              0);
    EXPECT_EQ(query(vault, "SELECT count(*) FROM draws WHERE draw_key = '1600' AND dividends LIKE '%15.45%'"),
              1);
    const auto snapshot = get_game_snapshot("Powerball", vault);
    ASSERT_EQ(snapshot.tracked_results.size(), 3u);
    for (const auto& check : snapshot.tracked_results) {
        ASSERT_TRUE(check.winnings);
        EXPECT_EQ(check.winnings->dividends, draw.dividends);
        EXPECT_EQ(check.winnings->prize, 15.45) << "division 8, from the draw's dividends";
    }
    ASSERT_EQ(snapshot.saved_lines.size(), 3u);
    ASSERT_TRUE(snapshot.saved_lines[0].latest_result);
    EXPECT_EQ(snapshot.saved_lines[0].latest_result->winnings->dividends, draw.dividends);
}

}  // namespace
}  // namespace bv::detail
