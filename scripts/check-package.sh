#!/usr/bin/env bash
# Checks the Debian package of a build folder as a user would meet it: the metadata
# validators and lintian, then the package unpacked into a temporary root and run from
# there with a temporary HOME, so the workspace must land in that HOME.
#   check-package.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: check-package.sh BUILD_DIR}"

shopt -s nullglob
debs=("$build"/ballvane_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "check-package: expected one ballvane_*.deb in $build, found ${#debs[@]}" >&2
  exit 1
fi
deb="${debs[0]}"
echo "check-package: $deb ($(du -k "$deb" | cut -f1) KiB)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
home="$work/home"
mkdir -p "$root" "$home"
dpkg-deb -x "$deb" "$root"
find "$root" | sort >"$work/unpacked.list"

fail() {
  echo "check-package: $*" >&2
  exit 1
}

# Metadata: the desktop entry, the AppStream file (offline: the screenshots are only
# published with a release) and lintian, which must report no errors or warnings.
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"
for page in ballvane ballvane-cli; do
  if man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null | grep .; then
    fail "man page $page.1 has warnings"
  fi
done

# The unpacked programs, never the build folder's, with nothing of the caller's setup.
cli="$root/usr/bin/ballvane-cli"
run() {
  env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 TZ=Australia/Sydney \
    BALLVANE_SITE_URL="http://127.0.0.1:9" BALLVANE_RESULTS_API_URL="http://127.0.0.1:9" \
    QT_QPA_PLATFORM=offscreen "$@"
}

version="$(run "$cli" --version)"
[ "$version" = "ballvane-cli $(cat "$root/usr/share/ballvane/VERSION")" ] || fail "--version printed '$version'"

run "$cli" generate --json >"$work/generate.json"
/usr/bin/python3 - "$work/generate.json" <<'PY' || fail "generate --json did not give a Saturday Lotto run"
import json, sys
run = json.load(open(sys.argv[1]))
assert run["game"] == "Saturday Lotto" and run["results"], run
PY

run "$cli" history --game "Oz Lotto" --json >"$work/history.json"
/usr/bin/python3 - "$work/history.json" <<'PY' || fail "history did not read the shipped Oz Lotto workbook"
import json, sys
history = json.load(open(sys.argv[1]))
# The seed workbook, not the 1..47 fallback of a missing one.
assert history["game"] == "Oz Lotto" and len(history["draws"]) > 100, history["status"]
PY

workspace="$home/.local/share/Ballvane"
for file in data/Saturday.xlsx data/ozlotto.xlsx auto_history.json; do
  [ -f "$workspace/$file" ] || fail "$file is missing from the workspace in HOME"
done

# The window: with a remembered owner it runs the startup sequence and keeps running.
printf 'package-check-pass\n' | run "$cli" accounts add --name Owner --email owner@example.com --owner >/dev/null
status=0
run timeout -s TERM 15 "$root/usr/bin/ballvane" >"$work/app.log" 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
  cat "$work/app.log"
  fail "ballvane ended early with status $status"
fi
if grep -E 'QWidget::|Startup run skipped|Could not load|Cannot load' "$work/app.log"; then
  fail "ballvane reported problems while starting"
fi
[ "$(grep -c '"game": "Saturday Lotto"' "$workspace/auto_history.json")" -ge 2 ] ||
  fail "the window's opening run is not in the workspace's run log"
# An installed program never writes beside itself, even run by root.
find "$root" | sort | diff "$work/unpacked.list" - || fail "the programs wrote into the unpacked package"
echo "check-package: metadata clean; both programs ran from the unpacked package with the workspace in HOME"
