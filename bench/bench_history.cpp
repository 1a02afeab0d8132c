// Reading and appending to a 10,000-row history workbook laid out as Excel writes it:
// shared strings for the number texts, styled date cells, span hints on every row.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "history/game_history.h"
#include "history/workbook_sync.h"

namespace {

namespace fs = std::filesystem;

constexpr int ROWS = 10'000;

std::string joined_numbers(unsigned& state, int count, int range) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;  // a fixed sequence keeps runs comparable
        if (i)
            out += ",";
        out += std::to_string(1 + static_cast<int>((state >> 16) % static_cast<unsigned>(range)));
    }
    return out;
}

std::map<std::string, std::string> excel_like_parts() {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    std::string sheet = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                        "\n<worksheet xmlns=\"" +
                        main +
                        R"(" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
                        R"(xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac">)"
                        "<dimension ref=\"A1:D" +
                        std::to_string(ROWS + 1) +
                        "\"/><sheetData>"
                        R"(<row r="1" spans="1:4"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                        R"(<c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c></row>)";
    std::string strings;
    int string_count = 4;
    for (const char* header : {"Draw#", "Date", "Winning Numbers", "Supplementary"}) {
        strings += std::string("<si><t>") + header + "</t></si>";
    }
    unsigned state = 7;
    for (int i = 0; i < ROWS; ++i) {
        std::string r = std::to_string(i + 2);
        strings += "<si><t>" + joined_numbers(state, 6, 45) + "</t></si><si><t>" +
                   joined_numbers(state, 2, 45) + "</t></si>";
        sheet += "<row r=\"" + r + "\" spans=\"1:4\" x14ac:dyDescent=\"0.25\"><c r=\"A" + r +
                 "\" s=\"1\"><v>" + std::to_string(1000 + i) + "</v></c><c r=\"B" + r + "\" s=\"2\"><v>" +
                 std::to_string(40000 + 7 * i) + "</v></c><c r=\"C" + r + "\" t=\"s\"><v>" +
                 std::to_string(string_count) + "</v></c><c r=\"D" + r + "\" t=\"s\"><v>" +
                 std::to_string(string_count + 1) + "</v></c></row>";
        string_count += 2;
    }
    sheet += "</sheetData></worksheet>";
    std::string counts =
        "count=\"" + std::to_string(string_count) + "\" uniqueCount=\"" + std::to_string(string_count) + "\"";
    return {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
         R"(</Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         "<workbook xmlns=\"" + main +
             R"(" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
             R"(<sheet name="Draws" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
         R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", sheet},
        {"xl/sharedStrings.xml", "<sst xmlns=\"" + main + "\" " + counts + ">" + strings + "</sst>"},
        {"xl/styles.xml",
         "<styleSheet xmlns=\"" + main +
             R"("><numFmts count="1"><numFmt numFmtId="164" formatCode="ddd, d mmm yyyy"/></numFmts>)"
             R"(<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="1"/><xf numFmtId="164"/></cellXfs></styleSheet>)"},
    };
}

void write_workbook(const fs::path& path) {
    fs::create_directories(path.parent_path());
    auto parts = excel_like_parts();
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("could not create the bench workbook");
    for (const auto& [name, content] : parts) {
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, content.data(), content.size(), 0), 0);
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("could not write the bench workbook");
}

struct BenchWorkspace {
    BenchWorkspace() {
        root = fs::temp_directory_path() / ("bv-bench-history-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
        bv::set_executable_dir_for_tests(root);
        workbook = root / "data" / "Saturday.xlsx";
        write_workbook(workbook);
        pristine = bv::read_file_bytes(workbook);
    }
    ~BenchWorkspace() {
        bv::set_executable_dir_for_tests({});
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    fs::path workbook;
    std::string pristine;
};

void BM_LoadGameHistory10000Rows(benchmark::State& state) {
    BenchWorkspace workspace;
    for (auto _ : state) {
        bv::HistoryTriple history = bv::load_game_history(bv::current_workspace(), "Saturday Lotto");
        if (!history.status.empty())
            state.SkipWithError(history.status.c_str());
        benchmark::DoNotOptimize(history);
    }
}
BENCHMARK(BM_LoadGameHistory10000Rows)->Unit(benchmark::kMillisecond);

void BM_AppendOneRowTo10000Rows(benchmark::State& state) {
    BenchWorkspace workspace;
    bv::LatestResult result;
    result.draw_number.number = 99999;
    result.draw_date = "2024-01-06T00:00:00Z";
    result.main_numbers = {1, 2, 3, 4, 5, 6};
    result.secondary_numbers = {7, 8};
    for (auto _ : state) {
        state.PauseTiming();
        bv::write_file_atomic(workspace.workbook, workspace.pristine);
        state.ResumeTiming();
        if (!bv::append_latest_result_to_workbook(workspace.workbook, result))
            state.SkipWithError("nothing appended");
    }
}
BENCHMARK(BM_AppendOneRowTo10000Rows)->Unit(benchmark::kMillisecond);

}  // namespace
