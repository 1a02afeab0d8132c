#!/usr/bin/env python3
"""Our workbook read and append side by side with openpyxl and with the floor.

Builds a 10,000-row and a 100,000-row draw workbook the way Excel writes one (shared
strings, styled date cells) with xlsxwriter, then times, interleaved round by round:
our read (the history read of a run, in-process), openpyxl's read_only read of every
cell (in this process), and the floor (inflate the sheet and the shared strings with
libdeflate, one pass over the bytes), and the instructions of ours and of the floor
under callgrind, which a busy machine does not skew; then one appended row with its
atomic save against openpyxl's load + append + save. Prints medians, ratios and the target of each.

    bench/compare_xlsx.py <path of xlsx_timing> [--rounds N] [--work DIR]
"""
import argparse
import datetime
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

import openpyxl
import xlsxwriter

# The read and the floor both run on one core, the floor's one-pass inflate being single-threaded.
READ_VS_FLOOR_TIME_MAX = 2.0
READ_VS_FLOOR_INSTRUCTIONS_MAX = 2.5
READ_VS_OPENPYXL_MIN = 40.0
APPEND_VS_OPENPYXL_MIN = 30.0
# Peak heap of a read beyond what it started with, per byte of inflated sheet and strings.
MEMORY_PER_XML_BYTE_MAX = 3.0


def build_workbook(path, rows):
    rng = random.Random(rows)
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("Draws")
    header = book.add_format({"bold": True})
    date_format = book.add_format({"num_format": "ddd, d mmm yyyy"})
    sheet.write_row(0, 0, ["Draw#", "Date", "Winning Numbers", "Supplementary"], header)
    first = datetime.date(1986, 7, 5)
    for i in range(rows):
        line = sorted(rng.sample(range(1, 46), 8))
        sheet.write_number(i + 1, 0, 1000 + i)
        sheet.write_datetime(i + 1, 1, datetime.datetime.combine(first + datetime.timedelta(days=i), datetime.time()),
                             date_format)
        sheet.write_string(i + 1, 2, ",".join(map(str, line[:6])))
        sheet.write_string(i + 1, 3, ",".join(map(str, line[6:])))
    book.close()


def inflated_xml_bytes(path):
    with zipfile.ZipFile(path) as archive:
        return sum(archive.getinfo(name).file_size for name in ("xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"))


def one_core():
    """The first core this process may run on: ours and the floor are timed on it alone."""
    core = min(os.sched_getaffinity(0))
    return lambda: os.sched_setaffinity(0, {core})


def ours(timing, mode, path, runs):
    out = subprocess.run([timing, mode, path, str(runs)], check=True, capture_output=True, text=True,
                         preexec_fn=one_core()).stdout
    return json.loads(out)


def instructions(timing, mode, path):
    """Instructions of one run under callgrind: the count of three runs less that of one, halved
    (each count includes a warm-up run and the program's start, which cancel). Unlike wall-clock
    time this does not move with the load of a shared machine."""
    def collected(runs):
        result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", timing, mode,
                                 path, str(runs)], check=True, capture_output=True, text=True)
        return int(re.search(r"Collected : (\d+)", result.stderr).group(1))
    return (collected(3) - collected(1)) / 2


def openpyxl_read(path):
    start = time.perf_counter()
    book = openpyxl.load_workbook(path, read_only=True)
    cells = 0
    for sheet in book.worksheets:
        for row in sheet.iter_rows(values_only=True):
            cells += len(row)
    book.close()
    return (time.perf_counter() - start) * 1000, cells


def openpyxl_append(path):
    start = time.perf_counter()
    book = openpyxl.load_workbook(path)
    sheet = book["Draws"]
    sheet.append([999999, datetime.datetime(2026, 1, 3), "2,9,17,23,38,44", "5,31"])
    sheet.cell(sheet.max_row, 2).number_format = "ddd, d mmm yyyy"
    book.save(path)
    return (time.perf_counter() - start) * 1000


def verdict(ok, why=""):
    return "ok" if ok else "MISSED" + (f" ({why})" if why else "")


# What stands between us and a target when it is missed, as last profiled.
READ_GAP = ("the floor inflates and counts bytes; ours also checks the XML is well-formed, decodes every "
            "cell and parses every number list")
APPEND_GAP = ("deflating the whole sheet anew (libdeflate's fastest level), scanning every row for the checks, "
              "and the two fsyncs of the atomic save")
APPEND_FSYNC_GAP = "the two fsyncs of the atomic save alone: without them the target is met"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("timing")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--work", default=None)
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="bv-compare-xlsx-")
    os.makedirs(work, exist_ok=True)
    missed = 0

    for rows in (10_000, 100_000):
        path = os.path.join(work, f"draws-{rows}.xlsx")
        if not os.path.exists(path):
            build_workbook(path, rows)
        xml_bytes = inflated_xml_bytes(path)
        runs = 7 if rows <= 10_000 else 3
        read_ms, floor_ms, openpyxl_ms, memory, resident = [], [], [], [], []
        openpyxl_read(path)  # imports and caches warmed
        for _ in range(args.rounds):
            read = ours(args.timing, "read", path, runs)
            read_ms.append(read["median_ms"])
            memory.append(read["peak_heap_bytes"])
            resident.append((read["peak_rss_kib"] - read["baseline_rss_kib"]) * 1024)
            openpyxl_ms.append(openpyxl_read(path)[0])
            floor_ms.append(ours(args.timing, "floor", path, runs)["median_ms"])
        read, floor, peer = (statistics.median(v) for v in (read_ms, floor_ms, openpyxl_ms))
        per_byte = max(memory) / xml_bytes
        print(f"xlsx read, {rows} rows ({os.path.getsize(path) / 1e6:.2f} MB file, {xml_bytes / 1e6:.1f} MB of XML), "
              f"on one core, medians of {args.rounds} interleaved rounds (min-max):")
        print(f"  ours {read:.2f} ms ({min(read_ms):.2f}-{max(read_ms):.2f})   floor {floor:.2f} ms "
              f"({min(floor_ms):.2f}-{max(floor_ms):.2f})   openpyxl read_only {peer:.1f} ms")
        ok = read / floor <= READ_VS_FLOOR_TIME_MAX
        missed += not ok
        print(f"  ours / floor     {read / floor:6.2f}x   target <= {READ_VS_FLOOR_TIME_MAX}x   "
              f"{verdict(ok, READ_GAP)}")
        ok = peer / read >= READ_VS_OPENPYXL_MIN
        missed += not ok
        print(f"  openpyxl / ours  {peer / read:6.1f}x   target >= {READ_VS_OPENPYXL_MIN:.0f}x   "
              f"{verdict(ok, 'the same work beyond the floor')}")
        if shutil.which("valgrind"):
            ours_ir, floor_ir = instructions(args.timing, "read", path), instructions(args.timing, "floor", path)
            ok = ours_ir / floor_ir <= READ_VS_FLOOR_INSTRUCTIONS_MAX
            missed += not ok
            print(f"  instructions: ours {ours_ir / 1e6:.1f}M   floor {floor_ir / 1e6:.1f}M   "
                  f"ours / floor {ours_ir / floor_ir:5.2f}x   target <= {READ_VS_FLOOR_INSTRUCTIONS_MAX}x   "
                  f"{verdict(ok, READ_GAP)}")
        ok = per_byte <= MEMORY_PER_XML_BYTE_MAX
        missed += not ok
        print(f"  peak heap {max(memory) / 1e6:.1f} MB = {per_byte:.2f} bytes per XML byte   "
              f"target <= {MEMORY_PER_XML_BYTE_MAX}   {verdict(ok)}   (resident set grew "
              f"{max(resident) / 1e6:.1f} MB, the reader's code paged in included)")

    path = os.path.join(work, "draws-10000.xlsx")
    append_ms, unsynced_ms, fsync_ms, peer_ms = [], [], [], []
    scratch = os.path.join(work, "append-openpyxl.xlsx")
    for _ in range(args.rounds):
        append = ours(args.timing, "append", path, 5)
        append_ms.append(append["median_ms"])
        unsynced_ms.append(append["median_without_fsync_ms"])
        fsync_ms.append(statistics.median(append["fsync_runs_ms"]))
        shutil.copyfile(path, scratch)
        peer_ms.append(openpyxl_append(scratch))
    append, unsynced, peer = (statistics.median(v) for v in (append_ms, unsynced_ms, peer_ms))
    print(f"xlsx append of one row to 10000 rows, atomic save included, medians of {args.rounds} rounds (min-max):")
    print(f"  ours {append:.2f} ms ({min(append_ms):.2f}-{max(append_ms):.2f})   openpyxl load + append + save "
          f"{peer:.1f} ms ({min(peer_ms):.1f}-{max(peer_ms):.1f})")
    # openpyxl syncs neither the file nor its folder: ours without its two fsyncs is the like-for-like figure.
    print(f"  ours without its fsyncs {unsynced:.2f} ms ({min(unsynced_ms):.2f}-{max(unsynced_ms):.2f}), "
          f"the fsyncs {statistics.median(fsync_ms):.2f} ms ({min(fsync_ms):.2f}-{max(fsync_ms):.2f})   "
          f"openpyxl / ours without fsyncs {peer / unsynced:6.1f}x")
    ok = peer / append >= APPEND_VS_OPENPYXL_MIN
    missed += not ok
    # The fsyncs wait on the disk's journal, which other writers on the machine can hold up for milliseconds.
    gap = APPEND_FSYNC_GAP if peer / unsynced >= APPEND_VS_OPENPYXL_MIN else APPEND_GAP
    print(f"  openpyxl / ours  {peer / append:6.1f}x   target >= {APPEND_VS_OPENPYXL_MIN:.0f}x   "
          f"{verdict(ok, gap)}")
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
