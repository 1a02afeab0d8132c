#!/usr/bin/env python3
"""Writes the package's changelog.Debian.gz from the shipped release feed.

    make_debian_changelog.py FEED PACKAGE REVISION MAINTAINER OUTPUT

One entry per release of the feed, newest first, each dated by its "released_at" and listing
its notes; the gzip header holds no name or time, so the package stays reproducible.
"""

import datetime
import email.utils
import gzip
import json
import re
import sys
import textwrap


def version_key(version):
    return [int(part) for part in re.findall(r"\d+", version)]


def entry(package, revision, maintainer, release):
    version = str(release["version"]).strip()
    day = datetime.datetime.strptime(str(release.get("released_at", "")).strip(), "%Y-%m-%d")
    stamp = email.utils.format_datetime(day.replace(tzinfo=datetime.timezone.utc))
    notes = release.get("notes") or ["Release " + version + "."]
    if not isinstance(notes, list):
        notes = [notes]
    lines = [f"{package} ({version}-{revision}) unstable; urgency=medium", ""]
    for note in notes:
        lines += textwrap.wrap(str(note), 76, initial_indent="  * ", subsequent_indent="    ")
    lines += ["", f" -- {maintainer}  {stamp}", ""]
    return "\n".join(lines)


def main():
    feed_path, package, revision, maintainer, output = sys.argv[1:6]
    with open(feed_path, encoding="utf-8") as handle:
        feed = json.load(handle)
    releases = [r for r in feed["releases"] if isinstance(r, dict) and str(r.get("version", "")).strip()]
    releases.sort(key=lambda r: version_key(str(r["version"])), reverse=True)
    text = "\n".join(entry(package, revision, maintainer, release) for release in releases)
    with open(output, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as out:
        out.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
