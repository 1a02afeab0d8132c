#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target under fuzz/corpus/<target>/ from the
repository's own realistic inputs (test fixtures, shipped workbooks and feed) plus the
hostile shapes that once broke a reader. Run again after adding a fixture; files that
libFuzzer found and that were copied into a corpus folder by hand are left alone."""

import io
import json
import pathlib
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
FIXTURES = ROOT / "tests" / "fixtures"
CORPUS = ROOT / "fuzz" / "corpus"
GAMES = ["Saturday Lotto", "Weekday Windfall", "Oz Lotto", "Powerball", "Set for Life"]
DEEP = "[" * 2000 + "]" * 2000


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))


def game_byte(name):
    for index, game in enumerate(GAMES):
        if game.lower().replace(" ", "_") in name or game.split()[0].lower() in name:
            return bytes([index])
    return bytes([0])


def page_seeds():
    for page in sorted((FIXTURES / "official").glob("*.html")):
        write("fuzz_page_extraction", "seed-" + page.stem, game_byte(page.stem) + page.read_bytes())
    deep_ld = ('<script type="application/ld+json">{"a": ' + DEEP + ', "name": "x", "offers": ""}</script>'
               "<p>Draws close at 7:30pm each Saturday</p>")
    write("fuzz_page_extraction", "hostile-deep-json-ld", bytes([3]) + deep_ld.encode())


def latest_results_seeds():
    for answer in sorted((FIXTURES / "official").glob("latest_results_*.json")):
        write("fuzz_latest_results", "seed-" + answer.stem, game_byte(answer.stem) + answer.read_bytes())
    draw = {"ProductId": "TattsLotto", "DrawNumber": 4530, "DrawDate": "2024-01-06T00:00:00",
            "DrawDisplayName": "Saturday Lotto", "PrimaryNumbers": [1, 5, 10, 20, 30, 40],
            "SecondaryNumbers": [7, 8],
            "Dividends": [{"Division": 1, "BlocNumberOfWinners": 2, "BlocDividend": 250.5}]}
    write("fuzz_latest_results", "seed-saturday", bytes([0]) + json.dumps(
        {"Success": True, "DrawResults": [draw], "ErrorInfo": None}).encode())
    write("fuzz_latest_results", "hostile-number-overflow", bytes([3]) +
          b'{"Success": true, "DrawResults": [{"PrimaryNumbers": [1,2,3,4,5,6,7], "SecondaryNumbers": [1e999]}]}')
    write("fuzz_latest_results", "hostile-deep-error-info", bytes([3]) +
          ('{"Success": false, "ErrorInfo": {"DisplayMessage": "down", "x": ' + DEEP + '}}').encode())
    write("fuzz_latest_results", "hostile-powerball-shape-for-saturday", bytes([0]) + json.dumps(
        {"Success": True, "DrawResults": [{"DrawNumber": -7, "PrimaryNumbers": [0, 99, -3, 1, 1, 1, 1],
                                           "SecondaryNumbers": [1]}]}).encode())


def feed_seeds():
    write("fuzz_release_feed", "seed-shipped-feed", (ROOT / "release_feed.json").read_bytes())
    feed = {"product": "Ballvane", "latest_version": "1.2.0", "releases": [
        {"version": "1.2.0", "channel": "STABLE ", "released_at": "2026-01-01", "notes": ["Fixes", " "],
         "platforms": {"linux": {"installer_name": "ballvane.deb"}, "all": {"portable_name": "b.zip"}}},
        {"version": 1.10, "channel": "beta", "notes": "One note", "platforms": {}}]}
    write("fuzz_release_feed", "seed-two-releases", json.dumps(feed, indent=2))
    write("fuzz_release_feed", "hostile-number-overflow", '{"releases": [{"version": "9.9", "notes": [1e400]}]}')
    write("fuzz_release_feed", "hostile-deep-notes", '{"releases": [{"version": "9.9", "notes": ' + DEEP + '}]}')
    write("fuzz_release_feed", "hostile-huge-integer",
          '{"releases": [{"version": 123456789012345678901234567890}]}')


def workbook_seeds():
    for workbook in sorted((ROOT / "data").glob("*.xlsx")):
        write("fuzz_xlsx_reader", "seed-" + workbook.stem, workbook.read_bytes())


def archive(members):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as out:
        for name, text in members:
            out.writestr(name, text)
    return buffer.getvalue()


def backup_seeds():
    for fixture in sorted((FIXTURES / "maintenance").glob("*.zip")):
        write("fuzz_backup_inspection", "seed-" + fixture.stem, fixture.read_bytes())
    manifest = {"created_at": "2026-01-01T10:00:00", "version": "1.0.0", "runtime_root": "/home/u/Ballvane",
                "archived_paths": ["account_access.json", "line_vault.json", "data/Saturday.xlsx"]}
    write("fuzz_backup_inspection", "seed-workspace-backup", archive([
        ("account_access.json", '{"accounts": [], "session": {}}'),
        ("line_vault.json", '{"saved_lines": [], "tracked_results": []}'),
        ("data/Saturday.xlsx", "PK"),
        ("backup_manifest.json", json.dumps(manifest, indent=2))]))
    write("fuzz_backup_inspection", "hostile-deep-vault-and-manifest", archive([
        ("line_vault.json", '{"saved_lines": [], "x": ' + DEEP + '}'),
        ("backup_manifest.json", '{"version": "9", "archived_paths": ["line_vault.json"], "x": ' + DEEP + '}')]))


def document_seeds():
    vault = (FIXTURES / "vault" / "hand_edited_wrong_kinds.json").read_bytes()
    accounts = (FIXTURES / "accounts" / "hand_edited_wrong_kinds.json").read_bytes()
    write("fuzz_json_documents", "seed-vault-wrong-kinds", bytes([0]) + vault)
    write("fuzz_json_documents", "seed-accounts-wrong-kinds", bytes([1]) + accounts)
    saved = {"id": "0123456789ab", "game": "Saturday Lotto", "name": "Weekend", "numbers": [1, 5, 10, 20, 30, 40],
             "bonus_label": "", "bonus_numbers": [], "result_type": "Top Pick", "score": 88.5,
             "created_at": "2026-01-01T10:00:00", "draw_schedule": "Draws close Saturday",
             "draw_days": ["Saturday"]}
    write("fuzz_json_documents", "seed-vault", bytes([0]) + json.dumps(
        {"saved_lines": [saved], "tracked_results": [], "custom": 123456789012345678901234567890}, indent=2
    ).encode())
    account = {"id": "00112233aabb", "display_name": "Owner", "email": "owner@example.com", "role": "owner",
               "plan": "Studio Owner", "created_at": "2026-01-01T10:00:00", "last_signed_in_at": "",
               "password_salt": "00" * 16, "password_hash": "11" * 32}
    write("fuzz_json_documents", "seed-accounts", bytes([1]) + json.dumps(
        {"accounts": [account], "session": {"account_id": "00112233aabb"},
         "settings": {"login_required": "", "mode": "desktop-access", "workspace_name": "Home"}}, indent=2).encode())
    write("fuzz_json_documents", "seed-run-log", bytes([2]) + json.dumps(
        [{"time": "2026-01-01 10:00:00", "game": "Powerball", "lines": [[1, 2, 3, 4, 5, 6, 7]]}]).encode())
    write("fuzz_json_documents", "seed-learning", bytes([3]) + json.dumps(
        {"weights": {"1": 3, "2": -1, "45": 18446744073709551615}}).encode())
    for index, name in enumerate(["vault", "accounts", "run-log", "learning"]):
        write("fuzz_json_documents", "hostile-deep-" + name, bytes([index]) + ('{"x": ' + DEEP + '}').encode())


def number_check_seeds():
    typed = {
        "separators": "3,12 18;24-31 38\n",
        "powerball": "2 9 14 20 27 31 35\n7",
        "full-width-powerball": "2 9 14 20 27 31 35\n\uff17",
        "arabic-indic": "\u0663 \u0661\u0662 18 24 31 38\n",
        "huge-distinct": "99999999999999999999 99999999999999999998 1 2 3 4\n",
        "no-break-spaces": "1,\u00a05,10,20,30,40\n1 2",
    }
    for name, text in typed.items():
        write("fuzz_number_check", "seed-" + name, text)


def time_zone_seeds():
    # Sydney is the zone the draw clock reads; London's rule starts north of the equator.
    for name in ("Australia/Sydney", "Europe/London"):
        data = (pathlib.Path("/usr/share/zoneinfo") / name).read_bytes()
        write("fuzz_time_zone", "seed-" + name.split("/")[1].lower(), data)
    write("fuzz_time_zone", "hostile-counts-past-the-end", b"TZif2" + bytes(15) + b"\xff" * 24)


def vault_record_seeds():
    # Records as the database stores them: compact, one per row.
    for fixture in ("unknown_keys_and_odd_values.json", "checks_before_divisions.json"):
        document = json.loads((FIXTURES / "vault" / fixture).read_text())
        for key in ("saved_lines", "tracked_results"):
            for index, record in enumerate(document.get(key, [])):
                name = "seed-%s-%s-%d" % (fixture.split(".")[0], key, index)
                write("fuzz_vault_records", name, json.dumps(record, separators=(",", ":")))
    write("fuzz_vault_records", "hostile-repeated-key", '{"id":"x","name":"a","name":"b"}')
    write("fuzz_vault_records", "hostile-minus-zero", '{"prize_text":"x","dividends":[{"division":1,"dividend":-0}]}')


if __name__ == "__main__":
    page_seeds()
    latest_results_seeds()
    feed_seeds()
    workbook_seeds()
    backup_seeds()
    document_seeds()
    number_check_seeds()
    time_zone_seeds()
    vault_record_seeds()
