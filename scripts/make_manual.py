#!/usr/bin/env python3
"""Writes the manual pages of both programs and the bash completion of ballvane-cli.

The one source is ballvane-cli itself: its --help text (verbs, options, games, exit status,
environment, files) and each verb's --help usage. The desktop program's page shares the
environment and files sections, so both pages always say the same.

    make_manual.py --cli PATH --version TEXT [--date YYYY-MM-DD] --out DIR

writes DIR/ballvane-cli.1, DIR/ballvane.1, their .gz forms and DIR/ballvane-cli.bash.
"""

import argparse
import gzip
import re
import subprocess
import sys
from dataclasses import dataclass, field
from pathlib import Path

TOP_LEVEL_OPTIONS = ("--help", "--version")


@dataclass
class Entry:
    """A "  term  text" item of a help section; text lines wrapped deeper are joined."""

    term: str
    text: str


@dataclass
class Verb:
    name: str
    summary: str
    synopsis: list = field(default_factory=list)  # the usage lines that start with the program
    options: list = field(default_factory=list)  # Entry per "--option" item
    notes: list = field(default_factory=list)  # every other detail line, as written

    def option_names(self):
        names = []
        for line in self.synopsis + [entry.term for entry in self.options]:
            for name in re.findall(r"--[a-z][a-z-]*", line):
                if name not in names:
                    names.append(name)
        return names

    def subverbs(self):
        words = []
        for line in self.synopsis[1:]:
            parts = line.split()
            if len(parts) > 2 and parts[1] == self.name and re.fullmatch(r"[a-z]+", parts[2]):
                words.append(parts[2])
        return words

    def file_options(self):
        return [entry.term.split()[0] for entry in self.options if entry.term.endswith(" PATH")]

    def takes_path(self):
        return any(re.search(rf"\b{re.escape(self.name)} (\[[^]]*\] )*(PATH|FILE)\b", line)
                   for line in self.synopsis)


def run_help(cli, *args):
    result = subprocess.run([cli, *args, "--help"], capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit(f"make_manual: {cli} {' '.join(args)} --help exited {result.returncode}: {result.stderr}")
    return result.stdout


def split_sections(text):
    """Top-level help: the usage line, the description, then "Name:" headed sections."""
    lines = text.rstrip("\n").split("\n")
    usage = lines[0].removeprefix("Usage: ").strip()
    description, sections, current = [], {}, None
    for line in lines[1:]:
        heading = re.fullmatch(r"([A-Z][A-Za-z ]*):", line)
        if heading:
            current = heading.group(1)
            sections[current] = []
        elif current is None:
            if line.strip():
                description.append(line.strip())
        elif line.strip():
            sections[current].append(line)
    return usage, " ".join(description), sections


def entries(lines):
    result = []
    for line in lines:
        indent = len(line) - len(line.lstrip())
        if indent > 2 and result:
            result[-1].text += " " + line.strip()
            continue
        match = re.fullmatch(r"\s*(\S.*?)(?:\s{2,}(\S.*))?", line)
        result.append(Entry(match.group(1), match.group(2) or ""))
    return result


def parse_verb(name, summary, usage_text):
    verb = Verb(name, summary)
    lines = usage_text.rstrip("\n").split("\n")
    lines[0] = lines[0].removeprefix("Usage: ")
    in_option = False
    for line in lines:
        indent = len(line) - len(line.lstrip())
        if line.strip().startswith("ballvane-cli "):
            verb.synopsis.append(line.strip())
        elif verb.synopsis and not verb.options and not verb.notes and line.strip()[:1] in "[(":
            # A synopsis too long for one line goes on, aligned under its first word.
            verb.synopsis[-1] += " " + line.strip()
        elif indent == 2 and line.strip().startswith("--"):
            verb.options.append(entries([line])[0])
            in_option = True
        elif indent > 2 and in_option:
            verb.options[-1].text += " " + line.strip()
        else:
            verb.notes.append(line.removeprefix("  "))
            in_option = False
    return verb


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text[:1] in (".", "'"):
        text = "\\&" + text
    return text


def bold_options(text):
    """Options and upper-case placeholders of a synopsis or term, set in bold and italics."""
    words = []
    for word in roff(text).split(" "):
        bare = word.strip("[]|")
        if bare.startswith("\\-") or bare.startswith("ballvane"):
            words.append(word.replace(bare, f"\\fB{bare}\\fR"))
        elif re.fullmatch(r"[A-Z][A-Z.]*", bare):
            words.append(word.replace(bare, f"\\fI{bare}\\fR"))
        else:
            words.append(word)
    return " ".join(words)


def header(name, section_date, version, title):
    # No hyphenation: paths and option names must stay whole to be copied.
    return [f'.TH {roff(name.upper())} 1 "{section_date}" "Ballvane {version}" "{title}"', ".nh"]


def tagged(items, term_style=bold_options):
    out = []
    for item in items:
        out += [".TP", term_style(item.term), roff(item.text)]
    return out


def shared_sections(sections):
    out = [".SH ENVIRONMENT"] + tagged(entries(sections["Environment"]), lambda t: f"\\fB{roff(t)}\\fR")
    out += [".SH FILES"] + tagged(entries(sections["Files"]), lambda t: f"\\fI{roff(t)}\\fR")
    return out


def cli_page(usage, description, sections, verbs, version, date):
    out = header("ballvane-cli", date, version, "User Commands")
    out += [".SH NAME", "ballvane\\-cli \\- the operations of the Ballvane lottery app on the command line"]
    out += [".SH SYNOPSIS", bold_options(usage), ".br", "\\fBballvane\\-cli\\fR \\fIVERB\\fR \\fB\\-\\-help\\fR",
            ".br", "\\fBballvane\\-cli\\fR \\fB\\-\\-version\\fR"]
    out += [".SH DESCRIPTION", roff(description), ".PP",
            "Every verb works on the workspace described under \\fBFILES\\fR, the same one the desktop "
            "program \\fBballvane\\fR(1) uses. Results go to standard output, as text or, with "
            "\\fB\\-\\-json\\fR, as one JSON object; errors go to standard error."]
    out += [".SH OPTIONS"] + tagged(entries(sections["Options"]))
    out += [".SH VERBS"]
    for verb in verbs:
        out += [f".SS {roff(verb.name)}", roff(verb.summary), ".PP"]
        for line in verb.synopsis:
            out += [bold_options(line), ".br"]
        out.pop()
        out += tagged(verb.options)
        if verb.notes:
            out += [".PP", ".nf"] + [roff(line) for line in verb.notes] + [".fi"]
    out += [".SH GAMES", "The names that \\fB\\-\\-game\\fR accepts:", ".RS", ".nf"]
    out += [roff(line.strip()) for line in sections["Games"]] + [".fi", ".RE"]
    out += [".SH EXIT STATUS"] + tagged(entries(sections["Exit status"]))
    out += shared_sections(sections)
    out += [".SH SEE ALSO", "\\fBballvane\\fR(1)"]
    return "\n".join(out) + "\n"


def app_page(sections, version, date):
    out = header("ballvane", date, version, "User Commands")
    out += [".SH NAME", "ballvane \\- desktop companion for the five Australian lottery games"]
    out += [".SH SYNOPSIS", "\\fBballvane\\fR [\\fIQt options\\fR]"]
    out += [".SH DESCRIPTION",
            "\\fBballvane\\fR generates scored prediction lines and system games for Saturday Lotto, "
            "Weekday Windfall, Oz Lotto, Powerball and Set for Life from each game's draw history, "
            "explains every run in Draw DNA cards and analytics charts, checks a line you type, and "
            "keeps a vault of saved lines that it checks against every new official result.",
            ".PP",
            "At start it signs you in (the first start creates the owner account), fetches the "
            "selected game's official data and makes an opening run. Everything it writes lives in "
            "the workspace described under \\fBFILES\\fR; a first start copies the shipped seed "
            "workbooks there.",
            ".PP",
            "The standard Qt options apply, for example \\fB\\-platform offscreen\\fR.",
            "\\fBballvane\\-cli\\fR(1) runs the same operations without a window."]
    out += shared_sections(sections)
    out += [".SH SEE ALSO", "\\fBballvane\\-cli\\fR(1)"]
    return "\n".join(out) + "\n"


COMPLETION = r"""# bash completion for ballvane-cli, generated from its --help texts.
_ballvane_cli() {
    local cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD-1]}"
    local IFS=$'\n' words=''
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W '@VERBS@' -- "$cur"))
        return
    fi
    case "$prev" in
    --game)
        # Readline quotes the blanks of a game name (-o filenames); an opening quote the
        # user typed is not part of the name.
        local bare=${cur#\"}
        bare=${bare#\'}
        COMPREPLY=($(compgen -W '@GAMES@' -- "$bare"))
        return
        ;;
    @FILE_OPTIONS@)
        COMPREPLY=($(compgen -f -- "$cur"))
        return
        ;;
    esac
    case "${COMP_WORDS[1]}" in
@VERB_CASES@
    esac
    COMPREPLY=($(compgen -W "$words" -- "$cur"))
}
complete -o filenames -F _ballvane_cli ballvane-cli
"""


def completion(verbs, sections):
    cases = []
    for verb in verbs:
        words = "\n".join(verb.subverbs() + verb.option_names() + ["--help"])
        files = ""
        if verb.takes_path():
            files = ' if [[ "$cur" != -* ]]; then COMPREPLY=($(compgen -f -- "$cur")); return; fi;'
        cases.append(f"    {verb.name}){files} words='{words}' ;;")
    file_options = sorted({name for verb in verbs for name in verb.file_options()})
    return (
        COMPLETION.replace("@VERBS@", "\n".join([verb.name for verb in verbs] + list(TOP_LEVEL_OPTIONS)))
        .replace("@GAMES@", "\n".join(line.strip() for line in sections["Games"]))
        .replace("@FILE_OPTIONS@", "|".join(file_options) or "--no-file-option")
        .replace("@VERB_CASES@", "\n".join(cases))
    )


def write(path, text):
    path.write_text(text, encoding="utf-8")


def write_gzip(path, text):
    # No name and no time stamp in the header, so the package is reproducible.
    with open(path, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as out:
        out.write(text.encode("utf-8"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--date", default="")
    parser.add_argument("--out", required=True, type=Path)
    args = parser.parse_args()

    usage, description, sections = split_sections(run_help(args.cli))
    verbs = [parse_verb(e.term, e.text, run_help(args.cli, e.term)) for e in entries(sections["Verbs"])]
    for required in ("Verbs", "Options", "Games", "Exit status", "Environment", "Files"):
        if not sections.get(required):
            sys.exit(f"make_manual: the --help text has no {required} section")

    args.out.mkdir(parents=True, exist_ok=True)
    pages = {
        "ballvane-cli.1": cli_page(usage, description, sections, verbs, args.version, args.date),
        "ballvane.1": app_page(sections, args.version, args.date),
    }
    for name, text in pages.items():
        write(args.out / name, text)
        write_gzip(args.out / f"{name}.gz", text)
    write(args.out / "ballvane-cli.bash", completion(verbs, sections))


if __name__ == "__main__":
    main()
