"""The generated manual pages and bash completion against the programs they describe.

Run by ctest with BV_MANUAL_DIR (the build's manual folder), BV_CLI (ballvane-cli) and
BV_README (the README, whose environment table the pages must cover).
"""

import os
import re
import subprocess
import unittest
from pathlib import Path

MANUAL = Path(os.environ["BV_MANUAL_DIR"]).resolve()
CLI = str(Path(os.environ["BV_CLI"]).resolve())
README = Path(os.environ["BV_README"])


def render(page):
    result = subprocess.run(["man", "--warnings", "-l", str(MANUAL / page)], capture_output=True, text=True,
                            env={**os.environ, "MANWIDTH": "100", "LANG": "C.UTF-8", "MAN_KEEP_FORMATTING": ""})
    return result.stdout, result.stderr


def section(text, heading):
    match = re.search(rf"^{heading}\n(.*?)(?=^[A-Z][A-Z ]+\n|\Z)", text, re.S | re.M)
    return match.group(1) if match else ""


def verb_blocks(text):
    """The VERBS section cut at each verb's sub-heading."""
    verbs = section(text, "VERBS")
    parts = re.split(r"^   (\S+)\n", verbs, flags=re.M)
    return dict(zip(parts[1::2], parts[2::2]))


def cli_help(*args):
    return subprocess.run([CLI, *args, "--help"], capture_output=True, text=True, check=True).stdout


def verbs():
    listing = cli_help().split("Verbs:\n")[1].split("\n\n")[0]
    return [line.split()[0] for line in listing.splitlines()]


class ManualPages(unittest.TestCase):
    def test_both_pages_render_without_warnings_and_name_their_programs(self):
        for page, name in (("ballvane-cli.1", "ballvane-cli -"), ("ballvane.1", "ballvane -")):
            with self.subTest(page=page):
                text, warnings = render(page)
                self.assertEqual(warnings, "")
                self.assertIn(name, section(text, "NAME"))

    def test_every_verb_has_its_section_with_every_option_of_its_own_help(self):
        blocks = verb_blocks(render("ballvane-cli.1")[0])
        self.assertEqual(sorted(blocks), sorted(verbs()))
        for verb in verbs():
            with self.subTest(verb=verb):
                block = " ".join(blocks[verb].split())
                for option in set(re.findall(r"--[a-z][a-z-]*", cli_help(verb))):
                    self.assertIn(option, block)
                # Lines of prose survive whole, not only the option tables.
                for line in cli_help(verb).splitlines()[1:]:
                    if not line.strip().startswith("--") and not line.startswith("       "):
                        self.assertIn(" ".join(line.split()), block)

    def test_both_pages_describe_every_environment_variable_of_the_readme(self):
        names = set(re.findall(r"`(BALLVANE_[A-Z_]+)`", README.read_text(encoding="utf-8")))
        self.assertGreaterEqual(len(names), 6)
        for page in ("ballvane-cli.1", "ballvane.1"):
            environment = section(render(page)[0], "ENVIRONMENT")
            for name in names:
                with self.subTest(page=page, name=name):
                    self.assertIn(name, environment)

    def test_a_synopsis_wrapped_in_the_help_is_one_paragraph_of_the_page(self):
        usage = cli_help("check").removeprefix("Usage: ").split("\n")
        wrapped = " ".join(" ".join(usage[:2]).split())
        self.assertTrue(usage[1].strip().startswith("["), usage)
        paragraphs = verb_blocks(render("ballvane-cli.1")[0])["check"].split("\n\n")
        self.assertEqual(" ".join(paragraphs[1].split()), wrapped)

    def test_the_exit_status_section_gives_the_three_codes(self):
        status = " ".join(section(render("ballvane-cli.1")[0], "EXIT STATUS").split())
        for code, meaning in (("0", "success"), ("1", "refused or failed"), ("2", "usage error")):
            with self.subTest(code=code):
                self.assertRegex(status, rf"\b{code} [^0-9]*{meaning}")

    def test_the_compressed_pages_hold_the_same_text(self):
        for page in ("ballvane-cli.1", "ballvane.1"):
            with self.subTest(page=page):
                self.assertEqual(render(page + ".gz"), render(page))


def complete(line, cwd=None):
    """COMPREPLY for the last word of a command line, as bash computes it on Tab."""
    script = (f'source "{MANUAL / "ballvane-cli.bash"}"\n'
              'read -ra COMP_WORDS <<<"$LINE"\n'
              '[[ "$LINE" == *" " ]] && COMP_WORDS+=("")\n'
              "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
              "_ballvane_cli\n"
              'printf "%s\\n" "${COMPREPLY[@]}"\n')
    result = subprocess.run(["bash", "--norc", "-c", script], capture_output=True, text=True, check=True,
                            env={"LINE": line, "PATH": os.environ["PATH"]}, cwd=cwd)
    return sorted(filter(None, result.stdout.split("\n")))


class Completion(unittest.TestCase):
    CASES = (
        ("verbs_by_prefix", "ballvane-cli ac", ["accounts"]),
        ("top_level_options", "ballvane-cli --", ["--help", "--version"]),
        ("options_of_one_verb", "ballvane-cli generate --sys", ["--system-size", "--systems", "--systems-only"]),
        ("sub_verb", "ballvane-cli vault d", ["delete"]),
        ("game_names_with_blanks", "ballvane-cli history --game O", ["Oz Lotto"]),
        ("game_name_after_an_opening_quote", "ballvane-cli check --game 'Set", ["Set for Life"]),
        ("every_game", "ballvane-cli check --game ", ["Oz Lotto", "Powerball", "Saturday Lotto", "Set for Life",
                                                      "Weekday Windfall"]),
        ("nothing_for_an_unknown_verb", "ballvane-cli nosuch --", []),
    )

    def test_cases(self):
        for name, line, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(complete(line), expected)

    def test_file_arguments_complete_file_names(self):
        for line in ("ballvane-cli restore ./pack", "ballvane-cli backup --output ./pack",
                     "ballvane-cli generate --csv ./pack", "ballvane-cli import ./pack",
                     "ballvane-cli import --game Powerball ./pack"):
            with self.subTest(line=line):
                self.assertIn("./packaging", complete(line, cwd=Path(__file__).resolve().parent.parent))


if __name__ == "__main__":
    unittest.main()
