#!/usr/bin/env bash
# `cmake --install` into a fresh prefix, then the installed CLI run from there as the
# current user (root in CI): the workspace goes to HOME, never beside the program, and
# the shipped workbooks are found with or without the VERSION file.
#   installed_layout.sh BUILD_DIR APP_ID DESKTOP_ID
set -euo pipefail
build="$1"
app_id="$2"
desktop_id="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/opt/any prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "installed_layout: $*" >&2
  exit 1
}

expected=(
  bin/ballvane-cli
  share/ballvane/VERSION share/ballvane/release_feed.json share/ballvane/assets/logo.png
  share/ballvane/assets/Icon.ico share/ballvane/data/ozlotto.xlsx
  "share/applications/$desktop_id.desktop" "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$desktop_id.svg"
  share/man/man1/ballvane-cli.1.gz share/man/man1/ballvane.1.gz
  share/bash-completion/completions/ballvane-cli
  share/doc/ballvane/copyright share/doc/ballvane/changelog.Debian.gz
  lib/systemd/user/ballvane-watch.service lib/systemd/user/ballvane-watch.timer
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x$size/apps/$desktop_id.png")
done
for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
[ ! -e "$prefix/share/ballvane/assets/src" ] || fail "the vector sources were installed"

home="$work/home"
mkdir -p "$home"
cli() { env -u BALLVANE_DATA_DIR -u XDG_DATA_HOME HOME="$home" "$prefix/bin/ballvane-cli" "$@"; }
draws() { cli history --game "Oz Lotto" --json | "${PYTHON:-/usr/bin/python3}" -c 'import json,sys; print(len(json.load(sys.stdin)["draws"]))'; }

[ "$(cli --version)" = "ballvane-cli $(cat "$prefix/share/ballvane/VERSION")" ] || fail "--version does not read the shipped VERSION"
[ "$(draws)" -gt 100 ] || fail "history did not read the shipped Oz Lotto workbook"
[ -f "$home/.local/share/Ballvane/data/ozlotto.xlsx" ] || fail "the workbook was not seeded into HOME"
[ ! -e "$prefix/bin/data" ] || fail "the installed program wrote a workspace into bin/"
# The workspace holds the account store's hashes: no other user may read it.
[ "$(stat -c %a "$home/.local/share/Ballvane")" = 700 ] || fail "the workspace folder is open to other users"
grep -q '<content_attribute id="money-gambling">' "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the AppStream content rating is empty"

# Without VERSION the resources are still found: only the version falls back to "dev".
rm "$prefix/share/ballvane/VERSION" "$home/.local/share/Ballvane/data/ozlotto.xlsx"
[ "$(cli --version)" = "ballvane-cli dev" ] || fail "a missing VERSION does not give dev"
[ "$(draws)" -gt 100 ] || fail "without VERSION the shipped workbooks are hidden"
[ ! -e "$prefix/bin/data" ] || fail "without VERSION the program wrote a workspace into bin/"
echo "installed_layout: installed tree complete; workspace in HOME with and without VERSION"
