#!/usr/bin/python3
"""Builds the five shipped history workbooks in data/ from the draw files in data/src/.

Run with Debian's interpreter, which has openpyxl:
    /usr/bin/python3 scripts/build_seed_workbooks.py [--source-dir DIR] [--out-dir DIR]

The draw files are copies of public collections of the operator's published results, one
per game, with the columns product, draw_number, draw_date (yyyy-mm-dd), primary and
secondary (numbers in drawn order, separated by blanks), div1_winners, div1_dividend.

Every workbook has one sheet with the header Draw#, Date, Winning Numbers, Supplementary
and one row per draw of the game's current number format, in draw order. Draw# is the
official draw number; dates are date cells; winning numbers and supplementaries are
comma-separated texts in drawn order, the Powerball a number. Nothing is invented: a draw
that breaks the game's rules, or a gap in a game's draw numbers, stops the build instead
of being mended. The output is byte for byte the same on every run.
"""

import argparse
import csv
import datetime as dt
import io
import sys
import zipfile
from pathlib import Path

import openpyxl
from openpyxl.styles import Alignment, Font, PatternFill

ROOT = Path(__file__).resolve().parent.parent
HEADER = ["Draw#", "Date", "Winning Numbers", "Supplementary"]
SOURCE_HEADER = ["product", "draw_number", "draw_date", "primary", "secondary", "div1_winners", "div1_dividend"]
DATE_FORMAT = "ddd, d mmm yyyy"
FIXED_TIME = dt.datetime(2024, 1, 1, 0, 0, 0)


class Game:
    def __init__(self, source, product, main, main_range, supp, powerball_range, first_draw, draw_step):
        self.source = source
        self.product = product
        self.main = main
        self.main_range = main_range
        self.supp = supp  # None for a Powerball game
        self.powerball_range = powerball_range
        # The first draw of the current number format; earlier draws had other matrices.
        self.first_draw = first_draw
        self.draw_step = draw_step


GAMES = {
    "Saturday.xlsx": Game("saturday-lotto-1997-2026-draw-numbers.csv", "TattsLotto", 6, 45, 2, None, 1621, 2),
    "WeekdayWindfall.xlsx": Game("weekday-windfall-2024-2026-draw-numbers.csv", "MondayWednesdayFridayLotto",
                                 6, 45, 2, None, 4392, 1),
    "ozlotto.xlsx": Game("oz-lotto-1998-2026-draw-numbers.csv", "OzLotto", 7, 47, 3, None, 1474, 1),
    "Powerball.xlsx": Game("powerball-1996-2026-draw-numbers.csv", "Powerball", 7, 35, None, 20, 1144, 1),
    "SetForLife.xlsx": Game("set-for-life-2020-2026-draw-numbers.csv", "SetForLife744", 7, 44, 2, None, 1691, 1),
}


class Draw:
    def __init__(self, number, date, main, supp):
        self.number = number
        self.date = date
        self.main = main
        self.supp = supp


def read_draws(path, game):
    with open(path, newline="", encoding="utf-8") as handle:
        reader = csv.reader(handle)
        if next(reader) != SOURCE_HEADER:
            raise ValueError(f"{path.name}: unexpected header")
        draws = []
        for row in reader:
            if len(row) != len(SOURCE_HEADER) or row[0] != game.product:
                raise ValueError(f"{path.name}: unexpected row {row!r}")
            number = int(row[1])
            if number < game.first_draw:
                continue
            draws.append(Draw(number, dt.date.fromisoformat(row[2]),
                              [int(n) for n in row[3].split()], [int(n) for n in row[4].split()]))
    return draws


def check(file_name, game, draws):
    if not draws or draws[0].number != game.first_draw:
        raise ValueError(f"{file_name}: does not start at draw {game.first_draw}")
    for previous, draw in zip(draws, draws[1:]):
        if draw.number != previous.number + game.draw_step or draw.date <= previous.date:
            raise ValueError(f"{file_name}: draw {draw.number} does not follow draw {previous.number}")
    for draw in draws:
        where = f"{file_name} draw {draw.number}"
        if len(draw.main) != game.main or len(set(draw.main)) != game.main:
            raise ValueError(f"{where}: expected {game.main} distinct main numbers")
        if not all(1 <= n <= game.main_range for n in draw.main):
            raise ValueError(f"{where}: main number out of range")
        if game.powerball_range is not None:
            if len(draw.supp) != 1 or not 1 <= draw.supp[0] <= game.powerball_range:
                raise ValueError(f"{where}: bad Powerball")
        else:
            if len(draw.supp) != game.supp or len(set(draw.supp)) != game.supp:
                raise ValueError(f"{where}: expected {game.supp} distinct supplementaries")
            if not all(1 <= n <= game.main_range for n in draw.supp) or set(draw.supp) & set(draw.main):
                raise ValueError(f"{where}: supplementary out of range or among the mains")


def build_workbook(draws, powerball):
    workbook = openpyxl.Workbook()
    sheet = workbook.active
    sheet.title = "Draws"
    sheet.append(HEADER)
    for cell in sheet[1]:
        cell.font = Font(bold=True, color="FFFFFF")
        cell.fill = PatternFill("solid", fgColor="1F3A5F")
        cell.alignment = Alignment(horizontal="center")
    for draw in draws:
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
    parser.add_argument("--source-dir", type=Path, default=ROOT / "data" / "src")
    parser.add_argument("--out-dir", type=Path, default=ROOT / "data")
    args = parser.parse_args()

    args.out_dir.mkdir(parents=True, exist_ok=True)
    for file_name, game in GAMES.items():
        draws = read_draws(args.source_dir / game.source, game)
        check(file_name, game, draws)
        save_reproducibly(build_workbook(draws, game.powerball_range is not None), args.out_dir / file_name)
        print(f"{file_name}: {len(draws)} draws, {draws[0].number} ({draws[0].date}) to "
              f"{draws[-1].number} ({draws[-1].date})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
