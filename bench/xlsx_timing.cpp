// Times one workbook operation in-process, for bench/compare_xlsx.py:
//   xlsx_timing read|floor|append <workbook.xlsx> <runs>
// prints one JSON object: the median and every run in milliseconds, the most heap a run
// held beyond what it started with (counted in one more run of its own), and the peak
// resident memory. "read" is the history read of a run;
// "floor" is the least any reader must do: find the sheet and shared strings in the archive, inflate them
// with libdeflate and pass once over the bytes; "append" adds one row with its atomic save,
// and also prints each run's time in the save's fsync calls, which openpyxl does not make.
#include <libdeflate.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "common/json_document.h"
#include "history/game_history.h"
#include "history/workbook_sync.h"

namespace {

namespace fs = std::filesystem;

// Heap held through operator new, and the most held since the last reset: the memory a run
// needs for its data, which the resident set mixes with the program's code as it is paged in.
// Counted in one run of its own after the timed ones, so that the timed runs do not pay for
// the counting. Signed, as a counted run may free blocks made before it.
std::atomic<bool> counting = false;
std::atomic<long long> heap_live = 0, heap_peak = 0;

void* counted_new(std::size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    if (counting.load(std::memory_order_relaxed)) {
        const auto bytes = static_cast<long long>(malloc_usable_size(block));
        const long long live = heap_live.fetch_add(bytes) + bytes;
        long long peak = heap_peak.load();
        while (live > peak && !heap_peak.compare_exchange_weak(peak, live)) {
        }
    }
    return block;
}

void counted_delete(void* block) noexcept {
    if (!block)
        return;
    if (counting.load(std::memory_order_relaxed))
        heap_live.fetch_sub(static_cast<long long>(malloc_usable_size(block)));
    std::free(block);
}

std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

std::uint16_t le16(const std::string& b, std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// Inflates the sheet and the shared strings of a zip archive into fresh buffers, as any
// reader must, and counts their tags: the central directory gives offsets and sizes,
// nothing is checked.
std::size_t floor_pass(const std::string& archive, libdeflate_decompressor* inflater) {
    std::size_t eocd = archive.rfind(std::string("PK\x05\x06", 4));
    if (eocd == std::string::npos)
        throw std::runtime_error("no end of central directory");
    std::size_t entries = le16(archive, eocd + 10);
    std::size_t at = le32(archive, eocd + 16);
    std::size_t markup = 0;
    for (std::size_t i = 0; i < entries; ++i) {
        std::uint32_t compressed = le32(archive, at + 20), size = le32(archive, at + 24);
        std::uint16_t name_length = le16(archive, at + 28), extra = le16(archive, at + 30),
                      comment = le16(archive, at + 32);
        std::uint32_t local = le32(archive, at + 42);
        std::string name = archive.substr(at + 46, name_length);
        at += 46u + name_length + extra + comment;
        if (name != "xl/worksheets/sheet1.xml" && name != "xl/sharedStrings.xml")
            continue;
        std::size_t data = local + 30u + le16(archive, local + 26) + le16(archive, local + 28);
        std::string buffer(size, '\0');
        if (libdeflate_deflate_decompress(inflater, archive.data() + data, compressed, buffer.data(), size,
                                          nullptr) != LIBDEFLATE_SUCCESS) {
            throw std::runtime_error("could not inflate " + name);
        }
        markup += static_cast<std::size_t>(std::count(buffer.begin(), buffer.end(), '<'));
    }
    return markup;
}

}  // namespace

void* operator new(std::size_t size) {
    return counted_new(size);
}
void operator delete(void* block) noexcept {
    counted_delete(block);
}
void operator delete(void* block, std::size_t) noexcept {
    counted_delete(block);
}

namespace {

// Time in the atomic save's fsync calls (of the file and of its folder) since the last reset.
double fsync_ms = 0;

int timed_fsync(int fd) {
    const auto start = std::chrono::steady_clock::now();
    const int result = ::fsync(fd);
    fsync_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The peak resident set of this program (VmHWM): unlike ru_maxrss it starts afresh at
// exec, so a large parent does not show through.
long peak_rss_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: xlsx_timing read|floor|append <workbook.xlsx> <runs>\n";
        return 2;
    }
    const std::string mode = argv[1];
    const fs::path source = fs::absolute(argv[2]);
    const int runs = std::max(1, std::atoi(argv[3]));
    // The read and append work on the game's working copy in a workspace of their own.
    const fs::path root = fs::temp_directory_path() / ("bv-xlsx-timing-" + std::to_string(::getpid()));
    fs::create_directories(root / "data");
    const fs::path working = root / "data" / "Saturday.xlsx";
    fs::copy_file(source, working, fs::copy_options::overwrite_existing);
    bv::set_executable_dir_for_tests(root);
    const std::string pristine = bv::read_file_bytes(working);
    const long baseline_kib = peak_rss_kib();

    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    std::vector<double> times, synced, unsynced;
    if (mode == "append")
        bv::detail::file_system_calls().fsync = timed_fsync;
    std::size_t check = 0;
    int draw_number = 900000;
    long long run_heap = 0;
    // The first run warms caches and is not counted; the last one only counts the heap.
    for (int i = 0; i <= runs + 1; ++i) {
        if (mode == "append")
            bv::write_file_atomic(working, pristine);
        const bool counted = i == runs + 1;
        heap_live = heap_peak = 0;
        fsync_ms = 0;
        counting = counted;
        const auto start = std::chrono::steady_clock::now();
        if (mode == "read") {
            bv::HistoryTriple history = bv::load_game_history(bv::current_workspace(), "Saturday Lotto");
            if (!history.status.empty())
                throw std::runtime_error(history.status);
            check += history.draws.size();
        } else if (mode == "floor") {
            check += floor_pass(bv::read_file_bytes(working), inflater);
        } else if (mode == "append") {
            bv::LatestResult result;
            result.draw_number.number = ++draw_number;
            result.draw_date = "2026-01-03T00:00:00Z";
            result.main_numbers = {2, 9, 17, 23, 38, 44};
            result.secondary_numbers = {5, 31};
            if (!bv::append_latest_result_to_workbook(working, result))
                throw std::runtime_error("nothing appended");
            ++check;
        } else {
            std::cerr << "unknown mode " << mode << "\n";
            return 2;
        }
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        counting = false;
        if (counted)
            run_heap = heap_peak;
        else if (i > 0) {
            times.push_back(took.count());
            synced.push_back(fsync_ms);
            unsynced.push_back(took.count() - fsync_ms);
        }
    }
    libdeflate_free_decompressor(inflater);
    std::error_code ignored;
    fs::remove_all(root, ignored);

    std::printf("{\"median_ms\": %.4f, \"runs_ms\": [", median(times));
    for (std::size_t i = 0; i < times.size(); ++i)
        std::printf("%s%.4f", i ? ", " : "", times[i]);
    if (mode == "append") {
        std::printf("], \"median_without_fsync_ms\": %.4f, \"fsync_runs_ms\": [", median(unsynced));
        for (std::size_t i = 0; i < synced.size(); ++i)
            std::printf("%s%.4f", i ? ", " : "", synced[i]);
    }
    std::printf(
        "], \"peak_heap_bytes\": %lld, \"peak_rss_kib\": %ld, \"baseline_rss_kib\": %ld, \"check\": %zu}\n",
        run_heap, peak_rss_kib(), baseline_kib, check);
    return 0;
}
