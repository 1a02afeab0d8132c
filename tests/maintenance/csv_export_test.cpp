#include "maintenance/csv_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace bv {
namespace {

const std::string HEADER = "Title,Type,Numbers,Bonus Label,Bonus Numbers,Score\r\n";

RunResult line(std::string title, std::string type, Numbers numbers, std::string bonus_label, Numbers bonus,
               std::optional<int> score) {
    return {std::move(title),       std::move(type),  std::move(numbers),
            std::move(bonus_label), std::move(bonus), score};
}

TEST(RunCsv, ARunWritesResultsThenAnEmptyRowThenTheInsightCards) {
    std::vector<RunResult> results = {
        line("Game 1 BEST", "Game", {3, 11, 17, 25, 32, 40}, "Supp", {5, 44}, 87),
        line("Game 2", "Game", {1, 2, 9, 10, 20, 45}, "Supp", {7, 8}, 64),
        line("System 8 Game 1", "System Game", {2, 4, 6, 8, 10, 12, 14, 16}, "", {}, 71),
    };
    std::vector<InsightCard> cards = {
        {"Run Signature", "Lines: 3\nAverage score: 74.0"},
        {"Spotlight: Game 1 BEST", "Score 87"},
        {"Coverage & Diversity", "Unique numbers: 20"},
    };

    EXPECT_EQ(build_run_csv(results, cards),
              HEADER +
                  "Game 1 BEST,Game,03 11 17 25 32 40,Supp,05 44,87\r\n"
                  "Game 2,Game,01 02 09 10 20 45,Supp,07 08,64\r\n"
                  "System 8 Game 1,System Game,02 04 06 08 10 12 14 16,,,71\r\n"
                  "\r\n"
                  "Insight Title,Insight Body\r\n"
                  "Run Signature,\"Lines: 3\nAverage score: 74.0\"\r\n"
                  "Spotlight: Game 1 BEST,Score 87\r\n"
                  "Coverage & Diversity,Unique numbers: 20\r\n");
}

TEST(RunCsv, ANumberCheckEndsAfterItsOneRow) {
    std::vector<RunResult> results = {
        line("My Entry", "Custom Check", {1, 9, 14, 22, 30, 33, 35}, "Powerball", {7}, 58)};
    EXPECT_EQ(build_run_csv(results, {}),
              HEADER + "My Entry,Custom Check,01 09 14 22 30 33 35,Powerball,07,58\r\n");
}

TEST(RunCsv, AMissingTitleShowsTheTypeAndAMissingScoreIsEmpty) {
    std::vector<RunResult> results = {line("", "Game", {4, 5}, "", {}, std::nullopt)};
    EXPECT_EQ(build_run_csv(results, {}), HEADER + "Game,Game,04 05,,,\r\n");
}

struct QuotingCase {
    const char* label;
    std::string title;
    std::string written;
};

class CsvQuoting : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(CsvQuoting, QuotesOnlyFieldsThatNeedIt) {
    std::vector<InsightCard> cards = {{GetParam().title, "x"}};
    std::string csv = build_run_csv({}, cards);
    EXPECT_EQ(csv, HEADER + "\r\nInsight Title,Insight Body\r\n" + GetParam().written + ",x\r\n");
}

INSTANTIATE_TEST_SUITE_P(Fields, CsvQuoting,
                         ::testing::Values(QuotingCase{"plain_text", "Hot & cold: 1-2", "Hot & cold: 1-2"},
                                           QuotingCase{"comma", "a,b", "\"a,b\""},
                                           QuotingCase{"double_quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
                                           QuotingCase{"line_feed", "a\nb", "\"a\nb\""},
                                           QuotingCase{"carriage_return", "a\rb", "\"a\rb\""},
                                           QuotingCase{"leading_blank_stays_bare", " a", " a"},
                                           QuotingCase{"non_ascii_stays_bare", "Spotlight \xe2\x80\x93 1",
                                                       "Spotlight \xe2\x80\x93 1"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(RunCsv, ANineLineBodyIsOneQuotedFieldWithEightLineFeeds) {
    std::string body = "1\n2\n3\n4\n5\n6\n7\n8\n9";
    std::string csv = build_run_csv({}, {{"Run Signature", body}});
    EXPECT_NE(csv.find("Run Signature,\"" + body + "\"\r\n"), std::string::npos);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n') - std::count(csv.begin(), csv.end(), '\r'), 8);
}

TEST(RunCsv, WritingTwiceReplacesTheFileWithoutAByteOrderMark) {
    test::TempDir dir;
    auto target = dir / "run.csv";
    std::vector<RunResult> first = {line("Game 1", "Game", {1}, "", {}, 1),
                                    line("Game 2", "Game", {2}, "", {}, 2)};
    std::vector<RunResult> second = {line("Game 1", "Game", {9}, "", {}, 9)};

    write_run_csv(target, first, {});
    write_run_csv(target, second, {});

    EXPECT_EQ(test::read_text_file(target), HEADER + "Game 1,Game,09,,,9\r\n");
}

TEST(RunCsv, GivenTheGameTheHeaderStaysRowOneAndTheOddsFollowTheCardsAfterAnEmptyRow) {
    const std::vector<RunResult> results = {
        line("Game 1", "Game", {7, 14, 21, 28, 35, 2, 9}, "Powerball", {7}, 50)};
    const std::vector<InsightCard> cards = {{"Run DNA", "Balanced"}};
    const std::string plain = build_run_csv(results, cards);
    const std::string with_odds = build_run_csv(results, cards, "Powerball");
    const std::string odds =
        "\r\n"
        "Division,Needs,Odds of one line (Powerball)\r\n"
        "Division 1,7 winning numbers + Powerball,\"1 in 134,490,400\"\r\n"
        "Division 2,7 winning numbers,\"1 in 7,078,442\"\r\n"
        "Division 3,6 winning numbers + Powerball,\"1 in 686,176\"\r\n"
        "Division 4,6 winning numbers,\"1 in 36,115\"\r\n"
        "Division 5,5 winning numbers + Powerball,\"1 in 16,943\"\r\n"
        "Division 6,4 winning numbers + Powerball,\"1 in 1,173\"\r\n"
        "Division 7,5 winning numbers,1 in 891.7\r\n"
        "Division 8,3 winning numbers + Powerball,1 in 187.7\r\n"
        "Division 9,2 winning numbers + Powerball,1 in 65.16\r\n"
        "Any prize,,1 in 43.98\r\n";
    EXPECT_EQ(with_odds, plain + odds);
    EXPECT_EQ(with_odds.rfind(HEADER, 0), 0u);
    EXPECT_EQ(build_run_csv(results, {}, "Powerball"), build_run_csv(results, {}) + odds);
}

TEST(RunCsv, TheExportKeepsTheUsualBitsForOthersToRead) {
    test::TempDir dir;
    const mode_t previous = ::umask(022);
    write_run_csv(dir / "run.csv", {line("Game 1", "Game", {1}, "", {}, 1)}, {});
    ::umask(previous);
    EXPECT_EQ(std::filesystem::status(dir / "run.csv").permissions(), std::filesystem::perms(0644));
}

}  // namespace
}  // namespace bv
