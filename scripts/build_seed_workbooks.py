#!/usr/bin/python3
"""Builds the five shipped history workbooks in data/ from the draw files in the shared
seed-data folder (see its SOURCES.md for where each file comes from).

Run with Debian's interpreter, which has openpyxl:
    /usr/bin/python3 scripts/build_seed_workbooks.py [--seed-dir DIR] [--out-dir DIR]

Every workbook has one sheet with the header Draw#, Date, Winning Numbers,
Supplementary and one row per draw, oldest first. Dates are date cells; winning
numbers and supplementaries are comma-separated texts, the Powerball a number.
Draw# is filled only where the source gives it. Nothing is invented: a draw that
breaks the game's rules stops the build instead of being mended.
"""

import argparse
import csv
import datetime as dt
import io
import re
import sys
import zipfile
from pathlib import Path

import openpyxl
from openpyxl.styles import Alignment, Font, PatternFill

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_SEED_DIR = Path("/work/shared/seed-data")
HEADER = ["Draw#", "Date", "Winning Numbers", "Supplementary"]
DATE_FORMAT = "ddd, d mmm yyyy"
FIXED_TIME = dt.datetime(2024, 1, 1, 0, 0, 0)

OZ_LOTTO_FORMAT_START = dt.date(2022, 5, 17)
POWERBALL_FORMAT_START = dt.date(2018, 4, 19)

# Game rules: main count, main range, supplementary count (None for a Powerball),
# Powerball range.
RULES = {
    "Saturday.xlsx": (6, 45, 2, None),
    "WeekdayWindfall.xlsx": (6, 45, 2, None),
    "ozlotto.xlsx": (7, 47, 3, None),
    "Powerball.xlsx": (7, 35, None, 20),
    "SetForLife.xlsx": (7, 44, 2, None),
}

MONTHS = {name: index for index, name in enumerate(
    ["january", "february", "march", "april", "may", "june", "july", "august",
     "september", "october", "november", "december"], start=1)}


class Draw:
    def __init__(self, date, main, supp, number=None):
        self.date = date
        self.main = list(main)
        self.supp = list(supp)
        self.number = number


def parse_dmy(text, two_digit_year):
    day, month, year = (int(part) for part in text.strip().split("/"))
    if two_digit_year:
        if year >= 100:
            raise ValueError(f"expected a two-digit year in {text!r}")
        year += 2000
    return dt.date(year, month, day)


def ints(values):
    return [int(value) for value in values if value.strip() != ""]


def read_saturday(seed_dir):
    with open(seed_dir / "saturday-lotto.csv", newline="") as handle:
        rows = list(csv.DictReader(handle))
    return [Draw(parse_dmy(row["Date"], True), ints(row[f"#{i}"] for i in range(1, 7)),
                 ints([row["S1"], row["S2"]])) for row in rows]


def read_weekday(seed_dir):
    with open(seed_dir / "weekday-windfall.csv", newline="") as handle:
        rows = list(csv.DictReader(handle))
    draws = []
    for row in rows:
        if row["Day"] not in ("MON", "WED"):
            raise ValueError(f"unexpected day {row['Day']!r}")
        draws.append(Draw(parse_dmy(row["Date"], False), ints(row[f"Ball{i}"] for i in range(1, 7)),
                          ints([row["S1"], row["S2"]])))
    return draws


def parse_long_date(text):
    # "23 June, 2026"
    match = re.fullmatch(r"\s*(\d{1,2})\s+([A-Za-z]+),?\s+(\d{4})\s*", text)
    if not match:
        raise ValueError(f"unreadable date {text!r}")
    return dt.date(int(match.group(3)), MONTHS[match.group(2).lower()], int(match.group(1)))


def read_oz_lotto(seed_dir):
    with open(seed_dir / "oz-lotto-2022-2026-draw-numbers.csv", newline="") as handle:
        numbered = [Draw(parse_long_date(row["Date"]), ints(row["Main Numbers"].split(",")),
                         ints(row["Supplementary Numbers"].split(",")), int(row["Draw"]))
                    for row in csv.DictReader(handle)]
    draws = {draw.date: draw for draw in numbered if draw.date >= OZ_LOTTO_FORMAT_START}

    with open(seed_dir / "oz-lotto.csv", newline="") as handle:
        for row in csv.DictReader(handle):
            date = parse_dmy(row["Date"], True)
            if date < OZ_LOTTO_FORMAT_START:
                continue
            draw = Draw(date, ints(row[f"#{i}"] for i in range(1, 8)), ints([row["S1"], row["S2"], row["S3"]]))
            known = draws.get(date)
            if known is None:
                draws[date] = draw
            elif set(known.main) != set(draw.main) or set(known.supp) != set(draw.supp):
                raise ValueError(f"Oz Lotto sources disagree on {date}")
    return list(draws.values())


def read_powerball(seed_dir):
    line_pattern = re.compile(
        r"\s*(\d{4})\s*\|\s*([A-Za-z]+)\s+(\d{1,2})\s*(?:st|nd|rd|th)?\s+(\d{4})\s*\|([\d\s]+)\|\s*PB\s+(\d+)\s*")
    draws = []
    for line in (seed_dir / "powerball-2018-2026.txt").read_text().splitlines():
        if not line.strip() or line.startswith("====="):
            continue
        match = line_pattern.fullmatch(line)
        if not match:
            raise ValueError(f"unreadable Powerball line {line!r}")
        date = dt.date(int(match.group(4)), MONTHS[match.group(2).lower()], int(match.group(3)))
        if date >= POWERBALL_FORMAT_START:
            draws.append(Draw(date, ints(match.group(5).split()), [int(match.group(6))]))
    return draws


def check(file_name, draws):
    main_count, main_range, supp_count, powerball_range = RULES[file_name]
    dates = set()
    for draw in draws:
        where = f"{file_name} draw of {draw.date}"
        if draw.date in dates:
            raise ValueError(f"{where}: date appears twice")
        dates.add(draw.date)
        if len(draw.main) != main_count or len(set(draw.main)) != main_count:
            raise ValueError(f"{where}: expected {main_count} distinct main numbers")
        if not all(1 <= n <= main_range for n in draw.main):
            raise ValueError(f"{where}: main number out of range")
        if powerball_range is not None:
            if len(draw.supp) != 1 or not 1 <= draw.supp[0] <= powerball_range:
                raise ValueError(f"{where}: bad Powerball")
        else:
            if len(draw.supp) != supp_count or len(set(draw.supp)) != supp_count:
                raise ValueError(f"{where}: expected {supp_count} distinct supplementaries")
            if not all(1 <= n <= main_range for n in draw.supp) or set(draw.supp) & set(draw.main):
                raise ValueError(f"{where}: supplementary out of range or among the mains")
    numbers = [d.number for d in draws if d.number is not None]
    if len(numbers) != len(set(numbers)):
        raise ValueError(f"{file_name}: a draw number appears twice")


def build_workbook(draws, powerball):
    workbook = openpyxl.Workbook()
    sheet = workbook.active
    sheet.title = "Draws"
    sheet.append(HEADER)
    for cell in sheet[1]:
        cell.font = Font(bold=True, color="FFFFFF")
        cell.fill = PatternFill("solid", fgColor="1F3A5F")
        cell.alignment = Alignment(horizontal="center")
    for draw in sorted(draws, key=lambda d: d.date):
        supplementary = draw.supp[0] if powerball else ",".join(str(n) for n in draw.supp)
        sheet.append([draw.number, draw.date, ",".join(str(n) for n in draw.main), supplementary])
        sheet.cell(row=sheet.max_row, column=2).number_format = DATE_FORMAT
    for column, width in zip("ABCD", (9, 18, 26, 15)):
        sheet.column_dimensions[column].width = width
    sheet.freeze_panes = "A2"
    workbook.properties.creator = "Ballvane seed builder"
    workbook.properties.created = FIXED_TIME
    workbook.properties.modified = FIXED_TIME
    return workbook


def save_reproducibly(workbook, path):
    """Saves with fixed entry times so that rebuilding unchanged data gives the same bytes."""
    buffer = io.BytesIO()
    workbook.save(buffer)
    out = io.BytesIO()
    with zipfile.ZipFile(buffer) as source, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for info in source.infolist():
            fixed = zipfile.ZipInfo(info.filename, date_time=FIXED_TIME.timetuple()[:6])
            fixed.compress_type = zipfile.ZIP_DEFLATED
            fixed.external_attr = info.external_attr
            target.writestr(fixed, source.read(info.filename))
    path.write_bytes(out.getvalue())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed-dir", type=Path, default=DEFAULT_SEED_DIR)
    parser.add_argument("--out-dir", type=Path, default=ROOT / "data")
    args = parser.parse_args()

    games = {
        "Saturday.xlsx": read_saturday(args.seed_dir),
        "WeekdayWindfall.xlsx": read_weekday(args.seed_dir),
        "ozlotto.xlsx": read_oz_lotto(args.seed_dir),
        "Powerball.xlsx": read_powerball(args.seed_dir),
        "SetForLife.xlsx": [],
    }
    args.out_dir.mkdir(parents=True, exist_ok=True)
    for file_name, draws in games.items():
        check(file_name, draws)
        save_reproducibly(build_workbook(draws, RULES[file_name][3] is not None), args.out_dir / file_name)
        span = f"{min(d.date for d in draws)} to {max(d.date for d in draws)}" if draws else "header only"
        print(f"{file_name}: {len(draws)} draws ({span})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
