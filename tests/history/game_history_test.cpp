#include "history/game_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "common/file_lock.h"
#include "common/zip_archive.h"
#include "engine/game_rules.h"
#include "history/history_sync.h"
#include "history/workbook_fixtures.h"
#include "history/workbook_sync.h"
#include "support/temp_dir.h"
#include "xlsx/xlsx_fixtures.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
namespace cells = bv::test::cells;
using bv::test::minimal_workbook;
using bv::test::SeedWorkspace;
using bv::test::TempDir;

Numbers one_to(int range) {
    Numbers out;
    for (int n = 1; n <= range; ++n)
        out.push_back(n);
    return out;
}

std::string data_row(int index, const std::string& cells_markup) {
    return cells::row(index, cells_markup);
}

// ---- Draws from rows ---------------------------------------------------------------------

struct RowCase {
    const char* name;
    const char* game;
    std::string row_cells;  // cells of row 2
    Draws expected;
};

void PrintTo(const RowCase& value, std::ostream* out) {
    *out << value.name;
}

class DrawsFromRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(DrawsFromRows, KeepTheFirstMainInRangeNumbersOfEachRow) {
    const auto& param = GetParam();
    SeedWorkspace workspace;
    const std::string& file = game_data_file(param.game);
    bv::test::write_zip(workspace.working(file),
                        minimal_workbook(cells::header_row() + data_row(2, param.row_cells)));
    HistoryTriple history = load_game_history(current_workspace(), param.game);
    EXPECT_EQ(history.status, "");
    EXPECT_EQ(history.draws, param.expected);
    Numbers flat;
    for (const auto& draw : param.expected)
        flat.insert(flat.end(), draw.begin(), draw.end());
    EXPECT_EQ(history.history_numbers, flat);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrawsFromRows,
    ::testing::Values(
        RowCase{"TextWinningNumbersAfterAnOutOfRangeDrawNumber",
                "Saturday Lotto",
                cells::number("A2", "4530") + cells::date("B2", 45297) +
                    cells::text("C2", "1, 5, 10, 20, 30, 40") + cells::text("D2", "7, 8"),
                {{1, 5, 10, 20, 30, 40}}},
        RowCase{"WinningNumbersInCellsOfTheirOwn",
                "Saturday Lotto",
                cells::number("A2", "4530") + cells::date("B2", 45297) + cells::number("C2", "1") +
                    cells::number("D2", "5") + cells::number("E2", "10") + cells::number("F2", "20") +
                    cells::number("G2", "30") + cells::number("H2", "40") + cells::text("I2", "7,8"),
                {{1, 5, 10, 20, 30, 40}}},
        RowCase{"ADrawNumberInsideTheRangeIsNoMainNumber",
                "Saturday Lotto",
                cells::number("A2", "12") + cells::text("C2", "1,5,10,20,30,40") + cells::text("D2", "7,8"),
                {{1, 5, 10, 20, 30, 40}}},
        RowCase{"FiveWinningNumbersBorrowTheFirstSupplementary",
                "Saturday Lotto",
                cells::number("A2", "4530") + cells::text("C2", "1,5,10,20,30") + cells::text("D2", "7,8"),
                {{1, 5, 10, 20, 30, 7}}},
        RowCase{
            "PowerballRowLeavesThePowerballOut",
            "Powerball",
            cells::number("A2", "1500") + cells::text("C2", "3,12,19,24,28,33,35") + cells::number("D2", "7"),
            {{3, 12, 19, 24, 28, 33, 35}}},
        RowCase{"RealCellsWithoutFractionsCountAndOthersDoNot",
                "Saturday Lotto",
                cells::number("A2", "4530") + cells::text("C2", "1,5,10,20,30") + cells::text("D2", "7.0") +
                    cells::number("E2", "7.5") + cells::boolean("F2", true) + cells::number("G2", "7.0"),
                {{1, 5, 10, 20, 30, 7}}},
        RowCase{"AnUnreadableDateOrNoteLeavesTheDraw",
                "Saturday Lotto",
                cells::number("A2", "4530") + cells::text("B2", "TBD") +
                    cells::text("C2", "1,5,10,20,30,40") + cells::text("E2", "jackpot rolled over"),
                {{1, 5, 10, 20, 30, 40}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The draw number 5 is no drawn number, in a draw or in the flat history.
TEST(GameHistory, RowsOfTooFewNumbersStillGiveTheirInRangeNumbersAsHistory) {
    SeedWorkspace workspace;
    bv::test::write_zip(workspace.working("Saturday.xlsx"),
                        minimal_workbook(cells::header_row() + data_row(2, cells::text("C2", "3,3,99,4")) +
                                         data_row(3, cells::number("A3", "5") + cells::text("D3", "6,7"))));
    HistoryTriple history = load_game_history(current_workspace(), "Saturday Lotto");
    EXPECT_TRUE(history.draws.empty());
    EXPECT_EQ(history.history_numbers, (Numbers{3, 3, 4, 6, 7}));
    EXPECT_EQ(history.status, no_usable_draws_notice("Saturday Lotto"));
}

// A row with a main number out of range is no draw: it does not borrow the Powerball.
TEST(GameHistory, AnOutOfRangeMainNumberMakesNoDraw) {
    SeedWorkspace workspace;
    bv::test::write_zip(
        workspace.working("Powerball.xlsx"),
        minimal_workbook(cells::header_row() +
                         data_row(2, cells::number("A2", "1500") + cells::text("C2", "3,12,19,24,28,33,36") +
                                         cells::number("D2", "7")) +
                         data_row(3, cells::number("A3", "1501") + cells::text("C3", "3,12,19,24,28,33,35") +
                                         cells::number("D3", "7"))));
    EXPECT_EQ(load_game_history(current_workspace(), "Powerball").draws,
              (Draws{{3, 12, 19, 24, 28, 33, 35}}));
}

// The window's records and the run's draws are one reading of the workbook.
TEST(GameHistory, TheRecordsHoldTheRunsDraws) {
    SeedWorkspace workspace;
    bv::test::write_zip(
        workspace.working("Saturday.xlsx"),
        minimal_workbook(cells::header_row() +
                         data_row(2, cells::number("A2", "4530") + cells::date("B2", 45297) +
                                         cells::text("C2", "1,5,10,20,30,40") + cells::text("D2", "7,8")) +
                         data_row(3, cells::number("A3", "4532") + cells::text("B3", "TBD") +
                                         cells::text("C3", "2,6,11,21,31,41") + cells::text("D3", "x")) +
                         data_row(4, cells::number("A4", "4534") + cells::text("C4", "1,5,10,20,30,46")) +
                         data_row(5, cells::text("C5", "3 8 13 23 33 43") + cells::text("D5", "9,12"))));
    const HistoryTriple run = load_game_history(current_workspace(), "Saturday Lotto");
    const GameHistory records = load_game_draw_records(current_workspace(), "Saturday Lotto");
    EXPECT_EQ(run.draws, (Draws{{1, 5, 10, 20, 30, 40}, {2, 6, 11, 21, 31, 41}, {3, 8, 13, 23, 33, 43}}));
    ASSERT_EQ(records.draws.size(), run.draws.size());
    for (std::size_t i = 0; i < run.draws.size(); ++i)
        EXPECT_EQ(records.draws[i].main, run.draws[i]) << "draw " << i;
    EXPECT_EQ(records.draws[0], (DrawRecord{4530, "2024-01-06", {1, 5, 10, 20, 30, 40}, {7, 8}}));
    EXPECT_EQ(records.draws[1], (DrawRecord{4532, "", {2, 6, 11, 21, 31, 41}, {}}));
    EXPECT_EQ(records.draws[2], (DrawRecord{{}, "", {3, 8, 13, 23, 33, 43}, {9, 12}}));
}

TEST(GameHistory, AWorkbookWithoutNumbersFallsBackAndSaysSo) {
    SeedWorkspace workspace;
    bv::test::write_zip(workspace.working("SetForLife.xlsx"), minimal_workbook(cells::header_row()));
    HistoryTriple history = load_game_history(current_workspace(), "Set for Life");
    EXPECT_EQ(history.history_numbers, one_to(44));
    EXPECT_TRUE(history.draws.empty());
    EXPECT_EQ(history.status,
              "No usable draws for Set for Life: its numbers come from the flat range 1 to 44, "
              "not from past results.");
}

TEST(GameHistory, NoWorkingCopyAndNoSeedGivesTheNoDataStatus) {
    SeedWorkspace workspace;
    HistoryTriple history = load_game_history(current_workspace(), "Oz Lotto");
    EXPECT_EQ(history.history_numbers, one_to(47));
    EXPECT_TRUE(history.draws.empty());
    EXPECT_EQ(history.status, "No data file found for Oz Lotto. Using fallback numbers.");
    EXPECT_TRUE(fs::is_directory(workspace.root() / "user" / "data"));
}

// ---- Hostile workbooks -------------------------------------------------------------------

bv::test::ZipEntries good_parts() {
    return minimal_workbook(cells::header_row() + data_row(2, cells::text("C2", "1,5,10,20,30,40")));
}

void write_hostile(const std::string& kind, const fs::path& file) {
    if (kind == "NotAZip") {
        bv::test::write_text_file(file, "Draw#,Date,Winning Numbers\n1,2,3\n");
    } else if (kind == "EmptyFile") {
        bv::test::write_text_file(file, "");
    } else if (kind == "Truncated") {
        bv::test::write_zip(file, good_parts());
        std::string bytes = bv::test::read_text_file(file);
        bv::test::write_text_file(file, bytes.substr(0, bytes.size() / 2));
    } else if (kind == "MissingSheetPart") {
        auto parts = good_parts();
        parts.erase("xl/worksheets/sheet1.xml");
        bv::test::write_zip(file, parts);
    } else if (kind == "MissingContentTypes") {
        auto parts = good_parts();
        parts.erase("[Content_Types].xml");
        bv::test::write_zip(file, parts);
    } else if (kind == "MalformedSheetXml") {
        auto parts = good_parts();
        parts["xl/worksheets/sheet1.xml"] = "<worksheet><sheetData><row><c>";
        bv::test::write_zip(file, parts);
    } else if (kind == "DamagedEntryData") {
        bv::test::write_zip(file, good_parts(), true);
        std::string bytes = bv::test::read_text_file(file);
        auto at = bytes.find("1,5,10,20,30,40");
        bytes[at] = '9';  // stored data no longer matches its CRC
        bv::test::write_text_file(file, bytes);
    } else if (kind == "DeflatedEntryWithAWrongCrc") {
        // Deflated data inflates whatever its CRC says: only the reader's own check sees it.
        bv::test::write_zip(file, good_parts());
        std::string bytes = bv::test::read_text_file(file);
        bv::test::patch_zip_entry(bytes, "xl/worksheets/sheet1.xml", bv::test::ZipHeaderField::Crc,
                                  0x12345678);
        bv::test::write_text_file(file, bytes);
    } else if (kind == "PartDeclaredPastTheCap") {
        bv::test::write_zip(file, good_parts());
        std::string bytes = bv::test::read_text_file(file);
        bv::test::patch_zip_entry(bytes, "xl/worksheets/sheet1.xml", bv::test::ZipHeaderField::Size,
                                  static_cast<std::uint32_t>(bv::WORKBOOK_ZIP_LIMITS.max_entry_bytes + 1));
        bv::test::write_text_file(file, bytes);
    } else if (kind == "PartInflatingPastItsDeclaredSize") {
        auto parts = good_parts();
        std::string& sheet = parts["xl/worksheets/sheet1.xml"];
        sheet.insert(sheet.find("<sheetData>"), std::string((std::size_t{8} << 20), ' '));
        bv::test::write_zip(file, parts);
        std::string bytes = bv::test::read_text_file(file);
        bv::test::patch_zip_entry(bytes, "xl/worksheets/sheet1.xml", bv::test::ZipHeaderField::Size, 4096);
        bv::test::write_text_file(file, bytes);
    } else if (kind == "TooManyEntries") {
        auto parts = good_parts();
        for (int i = 0; i < 5000; ++i)
            parts["pad/" + std::to_string(i)] = "";
        bv::test::write_zip(file, parts);
    } else if (kind == "NotASpreadsheet") {
        auto parts = good_parts();
        std::string& types = parts["[Content_Types].xml"];
        types.replace(types.find("spreadsheetml.sheet.main+xml"), 28, "wordprocessingml.document.x");
        bv::test::write_zip(file, parts);
    }
}

struct HostileCase {
    const char* kind;
    const char* error_fragment;
};

void PrintTo(const HostileCase& value, std::ostream* out) {
    *out << value.kind;
}

class HostileWorkbooks : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileWorkbooks, GiveTheCouldNotReadStatusAndTheFallback) {
    SeedWorkspace workspace;
    write_hostile(GetParam().kind, workspace.working("Saturday.xlsx"));
    auto started = std::chrono::steady_clock::now();
    HistoryTriple history = load_game_history(current_workspace(), "Saturday Lotto");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(history.status.rfind("Could not read Saturday.xlsx: ", 0), 0u) << history.status;
    EXPECT_NE(history.status.find(GetParam().error_fragment), std::string::npos) << history.status;
    EXPECT_TRUE(history.status.ends_with(". Using fallback numbers.")) << history.status;
    EXPECT_EQ(history.history_numbers, one_to(45));
    EXPECT_TRUE(history.draws.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileWorkbooks,
    ::testing::Values(HostileCase{"NotAZip", "Not a zip archive"},
                      HostileCase{"EmptyFile", "Not a zip archive"}, HostileCase{"Truncated", "zip"},
                      HostileCase{"MissingSheetPart", "Missing part xl/worksheets/sheet1.xml"},
                      HostileCase{"MissingContentTypes", "Missing part [Content_Types].xml"},
                      HostileCase{"MalformedSheetXml", "not well-formed"},
                      HostileCase{"DamagedEntryData", "CRC"},
                      HostileCase{"DeflatedEntryWithAWrongCrc", "CRC"},
                      HostileCase{"PartDeclaredPastTheCap", "384 MiB limit"},
                      HostileCase{"PartInflatingPastItsDeclaredSize", "inflates past its declared size"},
                      HostileCase{"TooManyEntries", "more than 4096 entries"},
                      HostileCase{"NotASpreadsheet", "not a spreadsheet workbook"}),
    [](const auto& info) { return std::string(info.param.kind); });

// ---- Seeding -----------------------------------------------------------------------------

TEST(Seeding, TheFirstReadCopiesTheSeedWithItsTimeAndPermissions) {
    SeedWorkspace workspace;
    auto seed = workspace.seed("Saturday.xlsx");
    fs::create_directories(seed.parent_path());
    bv::test::write_zip(seed, good_parts());
    fs::permissions(seed, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    auto old_time = fs::last_write_time(seed) - std::chrono::hours(48);
    fs::last_write_time(seed, old_time);

    HistoryTriple history = load_game_history(current_workspace(), "Saturday Lotto");
    auto working = workspace.working("Saturday.xlsx");
    ASSERT_TRUE(fs::exists(working));
    EXPECT_EQ(history.draws, (Draws{{1, 5, 10, 20, 30, 40}}));
    EXPECT_EQ(fs::last_write_time(working), old_time);
    EXPECT_EQ(fs::status(working).permissions(), fs::status(seed).permissions());
    EXPECT_EQ(bv::test::read_text_file(working), bv::test::read_text_file(seed));
    for (const auto& entry : fs::directory_iterator(working.parent_path())) {
        if (!bv::is_document_lock_name(entry.path().filename().string())) {
            EXPECT_EQ(entry.path().filename(), "Saturday.xlsx") << "no temporary file is left behind";
        }
    }
}

TEST(Seeding, AnExistingWorkingCopyIsNeverReplaced) {
    SeedWorkspace workspace;
    fs::create_directories(workspace.seed("x").parent_path());
    bv::test::write_zip(workspace.seed("Saturday.xlsx"), good_parts());
    bv::test::write_zip(
        workspace.working("Saturday.xlsx"),
        minimal_workbook(cells::header_row() + data_row(2, cells::text("C2", "2,6,11,21,31,41"))));
    EXPECT_EQ(resolve_game_data_file(current_workspace(), "Saturday Lotto"),
              workspace.working("Saturday.xlsx"));
    EXPECT_EQ(load_game_history(current_workspace(), "Saturday Lotto").draws,
              (Draws{{2, 6, 11, 21, 31, 41}}));
}

TEST(Seeding, WhenTheResourcesAreTheRuntimeRootTheSeedIsUsedInPlace) {
    bv::test::ScopedWorkspace workspace;  // program folder = runtime root = resource directory
    bv::test::write_text_file(workspace.root() / "VERSION", "0.1.0\n");
    auto seed = workspace.root() / "data" / "Powerball.xlsx";
    fs::create_directories(seed.parent_path());
    bv::test::write_zip(seed, good_parts());
    EXPECT_EQ(resolve_game_data_file(current_workspace(), "Powerball"), seed);
}

TEST(Seeding, WithoutASeedTheSeedPathIsReturned) {
    TempDir dir;
    EXPECT_EQ(ensure_writable_workbook(dir / "data" / "w.xlsx", dir / "seed" / "w.xlsx"),
              dir / "seed" / "w.xlsx");
    EXPECT_TRUE(fs::is_directory(dir / "data"));
}

TEST(Seeding, ConcurrentFirstReadsAllSeeACompleteWorkingCopy) {
    SeedWorkspace workspace;
    auto seed = workspace.seed("Saturday.xlsx");
    fs::create_directories(seed.parent_path());
    std::string rows;
    for (int i = 2; i < 3000; ++i)
        rows += data_row(i, cells::text("C" + std::to_string(i), "1,5,10,20,30,40"));
    bv::test::write_zip(seed, minimal_workbook(cells::header_row() + rows));

    std::vector<HistoryTriple> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back(
            [&result] { result = load_game_history(current_workspace(), "Saturday Lotto"); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results) {
        EXPECT_EQ(result.status, "");
        EXPECT_EQ(result.draws.size(), 2998u);
    }
}

// ---- Session merge -----------------------------------------------------------------------

struct MainNumbersCase {
    const char* name;
    const char* game;
    Numbers latest;
    Numbers expected;
};

void PrintTo(const MainNumbersCase& value, std::ostream* out) {
    *out << value.name;
}

class LatestMainNumbers : public ::testing::TestWithParam<MainNumbersCase> {};

TEST_P(LatestMainNumbers, AreTheFirstMainInRangeValues) {
    EXPECT_EQ(extract_latest_main_numbers(GetParam().game, GetParam().latest), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LatestMainNumbers,
    ::testing::Values(MainNumbersCase{"SaturdayWithSupplementaries",
                                      "Saturday Lotto",
                                      {1, 5, 10, 20, 30, 40, 7, 8},
                                      {1, 5, 10, 20, 30, 40}},
                      MainNumbersCase{"PowerballNeverTakesThePowerball",
                                      "Powerball",
                                      {3, 12, 19, 24, 28, 33, 35, 7},
                                      {3, 12, 19, 24, 28, 33, 35}},
                      MainNumbersCase{"OutOfRangeValuesAreSkipped",
                                      "Saturday Lotto",
                                      {0, 1, 99, 5, 10, 20, 30, 40},
                                      {1, 5, 10, 20, 30, 40}},
                      MainNumbersCase{"TooFewUsableValuesGiveNothing", "Oz Lotto", {1, 2, 3, 4, 5, 48}, {}},
                      MainNumbersCase{"NoValuesGiveNothing", "Set for Life", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionMerge, ANewResultBecomesTheLastDrawAndTheLastHistoryNumbers) {
    Numbers history{1, 2, 3, 4, 5, 6};
    Draws draws{{1, 2, 3, 4, 5, 6}};
    MergedHistory merged =
        merge_latest_result_into_history("Saturday Lotto", history, draws, {40, 5, 10, 20, 30, 1, 7, 8});
    EXPECT_TRUE(merged.merged);
    EXPECT_EQ(merged.draws, (Draws{{1, 2, 3, 4, 5, 6}, {40, 5, 10, 20, 30, 1}}));
    EXPECT_EQ(merged.history_numbers, (Numbers{1, 2, 3, 4, 5, 6, 40, 5, 10, 20, 30, 1}));
    EXPECT_EQ(history, (Numbers{1, 2, 3, 4, 5, 6}));
}

TEST(SessionMerge, TheSameNumbersInAnotherOrderAreAlreadyPresent) {
    Draws draws{{9, 8, 7, 6, 5, 4}, {1, 2, 3, 4, 5, 6}};
    MergedHistory merged =
        merge_latest_result_into_history("Saturday Lotto", {1, 2}, draws, {6, 5, 4, 3, 2, 1, 7, 8});
    EXPECT_FALSE(merged.merged);
    EXPECT_EQ(merged.draws, draws);
    EXPECT_EQ(merged.history_numbers, (Numbers{1, 2}));
    // Neither side in ascending order: both are compared as sets.
    const Draws stored_descending{{40, 30, 20, 10, 5, 1}};
    EXPECT_FALSE(merge_latest_result_into_history("Saturday Lotto", {}, stored_descending,
                                                  {10, 1, 40, 5, 30, 20, 7, 8})
                     .merged);
}

TEST(RuntimeHistory, AMergeAddsItsSentenceToTheStatus) {
    SeedWorkspace workspace;
    RuntimeHistory fallback =
        load_runtime_history(current_workspace(), "Oz Lotto", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_TRUE(fallback.merged);
    EXPECT_EQ(
        fallback.status,
        "No data file found for Oz Lotto. Using fallback numbers. Latest official result added to session "
        "history.");
    EXPECT_EQ(fallback.latest_numbers, (Numbers{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(fallback.draws, (Draws{{1, 2, 3, 4, 5, 6, 7}}));

    bv::test::write_zip(workspace.working("Saturday.xlsx"), good_parts());
    RuntimeHistory fresh =
        load_runtime_history(current_workspace(), "Saturday Lotto", {2, 6, 11, 21, 31, 41, 7, 8});
    EXPECT_EQ(fresh.status, "Latest official result added to session history.");
    RuntimeHistory known =
        load_runtime_history(current_workspace(), "Saturday Lotto", {40, 30, 20, 10, 5, 1});
    EXPECT_FALSE(known.merged);
    EXPECT_EQ(known.status, "");
    RuntimeHistory short_list = load_runtime_history(current_workspace(), "Saturday Lotto", {2, 6, 11});
    EXPECT_FALSE(short_list.merged);
    EXPECT_EQ(short_list.draws, (Draws{{1, 5, 10, 20, 30, 40}}));
}

// ---- Shipped seeds -----------------------------------------------------------------------

struct SeedCase {
    const char* game;
    std::size_t draws;
    Numbers oldest;
    Numbers newest;
};

void PrintTo(const SeedCase& value, std::ostream* out) {
    *out << value.game;
}

class ShippedSeeds : public ::testing::TestWithParam<SeedCase> {};

TEST_P(ShippedSeeds, ReadOldestFirstWithEveryDraw) {
    SeedWorkspace workspace;
    const std::string& file = game_data_file(GetParam().game);
    fs::create_directories(workspace.seed(file).parent_path());
    fs::copy_file(fs::path(BV_SOURCE_DIR) / "data" / file, workspace.seed(file));
    HistoryTriple history = load_game_history(current_workspace(), GetParam().game);
    EXPECT_EQ(history.status, "");
    ASSERT_EQ(history.draws.size(), GetParam().draws);
    EXPECT_EQ(history.draws.front(), GetParam().oldest);
    EXPECT_EQ(history.draws.back(), GetParam().newest);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShippedSeeds,
    ::testing::Values(SeedCase{"Saturday Lotto", 1552, {25, 8, 15, 39, 34, 37}, {32, 44, 40, 13, 18, 42}},
                      SeedCase{"Weekday Windfall", 384, {30, 9, 25, 3, 31, 35}, {34, 20, 9, 33, 45, 3}},
                      SeedCase{"Oz Lotto", 233, {8, 39, 45, 44, 5, 30, 21}, {8, 36, 13, 34, 21, 42, 40}},
                      SeedCase{"Powerball", 446, {9, 5, 32, 13, 33, 4, 25}, {3, 14, 34, 31, 27, 5, 7}},
                      SeedCase{
                          "Set for Life", 2413, {17, 38, 19, 8, 10, 44, 4}, {42, 39, 9, 41, 34, 36, 16}}),
    [](const auto& info) {
        std::string name = info.param.game;
        std::erase(name, ' ');
        return name;
    });

}  // namespace
}  // namespace bv
