// The shipped workbooks against the draw files they are built from, read independently:
// the workbooks through openpyxl, the draw files line by line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "history/workbook_fixtures.h"
#include "support/temp_dir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

struct SeedFile {
    const char* workbook;
    const char* source;
    long first_draw;  // the first draw of the game's current number format
    std::size_t draws;
    bool powerball;
};

void PrintTo(const SeedFile& value, std::ostream* out) {
    *out << value.workbook;
}

fs::path source_root() {
    return fs::path(BV_SOURCE_DIR);
}

// "draw|yyyy-mm-dd|main,main,...|supp,..." per draw of the source from the first draw on.
std::vector<std::string> expected_rows(const SeedFile& seed) {
    std::istringstream lines(test::read_text_file(source_root() / "data" / "src" / seed.source));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "product,draw_number,draw_date,primary,secondary,div1_winners,div1_dividend");
    std::vector<std::string> rows;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields = split(line, ',');
        EXPECT_EQ(fields.size(), 7u) << line;
        if (fields.size() != 7 || std::stol(fields[1]) < seed.first_draw)
            continue;
        auto commas = [](const std::string& numbers) { return join(split(numbers, ' '), ","); };
        rows.push_back(fields[1] + "|" + fields[2] + "|" + commas(fields[3]) + "|" + commas(fields[4]));
    }
    return rows;
}

std::vector<std::string> workbook_rows(const fs::path& workbook) {
    const std::string out = test::run_openpyxl(workbook, R"(
wb = openpyxl.load_workbook(path)
assert wb.sheetnames == ["Draws"], wb.sheetnames
ws = wb["Draws"]
rows = list(ws.iter_rows(values_only=True))
assert list(rows[0]) == ["Draw#", "Date", "Winning Numbers", "Supplementary"], rows[0]
for number, date, winning, supp in rows[1:]:
    assert isinstance(number, int) and isinstance(date, datetime.datetime), (number, date)
    assert isinstance(winning, str), winning
    print(f"{number}|{date.date().isoformat()}|{winning}|{supp}")
)");
    std::vector<std::string> rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    return rows;
}

class SeedWorkbooks : public ::testing::TestWithParam<SeedFile> {};

TEST_P(SeedWorkbooks, HoldEveryCurrentFormatDrawOfTheirSourceInDrawOrder) {
    const SeedFile& seed = GetParam();
    const std::vector<std::string> expected = expected_rows(seed);
    const std::vector<std::string> actual = workbook_rows(source_root() / "data" / seed.workbook);
    ASSERT_EQ(expected.size(), seed.draws);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "row " << i + 2;
    EXPECT_EQ(actual.front().substr(0, actual.front().find('|')), std::to_string(seed.first_draw));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SeedWorkbooks,
    ::testing::Values(
        SeedFile{"Saturday.xlsx", "saturday-lotto-1997-2026-draw-numbers.csv", 1621, 1552, false},
        SeedFile{"WeekdayWindfall.xlsx", "weekday-windfall-2024-2026-draw-numbers.csv", 4392, 384, false},
        SeedFile{"ozlotto.xlsx", "oz-lotto-1998-2026-draw-numbers.csv", 1474, 233, false},
        SeedFile{"Powerball.xlsx", "powerball-1996-2026-draw-numbers.csv", 1144, 446, true},
        SeedFile{"SetForLife.xlsx", "set-for-life-2020-2026-draw-numbers.csv", 1691, 2413, false}),
    [](const auto& info) {
        std::string name = info.param.workbook;
        return name.substr(0, name.find('.'));
    });

// The shipped files are exactly what the build script makes of the draw files, and it
// makes the same bytes every time.
TEST(SeedWorkbookScript, RebuildsTheShippedWorkbooksByteForByte) {
    test::TempDir out;
    const std::string command = std::string(BV_PYTHON3) + " '" +
                                (source_root() / "scripts" / "build_seed_workbooks.py").string() +
                                "' --out-dir '" + out.path().string() + "'";
    for (int run = 0; run < 2; ++run) {
        const auto result = test::run_process(command);
        ASSERT_EQ(result.exit_code, 0) << result.err;
        for (const char* name :
             {"Saturday.xlsx", "WeekdayWindfall.xlsx", "ozlotto.xlsx", "Powerball.xlsx", "SetForLife.xlsx"}) {
            EXPECT_TRUE(test::read_text_file(out / name) ==
                        test::read_text_file(source_root() / "data" / name))
                << name << " differs from the shipped copy on run " << run + 1;
        }
    }
}

}  // namespace
}  // namespace bv
