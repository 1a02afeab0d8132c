#!/usr/bin/env bash
# Starts the real ballvane binary offscreen from a private copy of the build's install
# folder: with a remembered owner session it must run the startup sequence (official
# refresh against a closed local port, opening run) and keep running until stopped; a
# second start on the same workspace must hand over to it. It is stopped as soon as all
# that was seen, so the test takes as long as the start-up does.
set -euo pipefail
bin="$1"
work="$(mktemp -d)"
first=0
# Never leave the window behind, whatever failed.
trap '[ "$first" -eq 0 ] || kill "$first" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$bin/ballvane" "$bin/ballvane-cli" "$bin/assets" "$bin/data" "$bin/VERSION" "$bin/release_feed.json" "$work/"
# Without any display --version and --help still answer, before Qt would abort.
version="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/ballvane" --version)"
[ "$version" = "ballvane $(cat "$work/VERSION")" ] || { echo "ballvane --version printed '$version'"; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/ballvane" --help | grep -q '^Usage: ballvane' ||
  { echo "ballvane --help gave no usage"; exit 1; }

export QT_QPA_PLATFORM=offscreen
export BALLVANE_DATA_DIR="$work/user"
export BALLVANE_SITE_URL="http://127.0.0.1:9" BALLVANE_RESULTS_API_URL="http://127.0.0.1:9"

printf 'smoke-test-pass\n' | "$work/ballvane-cli" accounts add --name Owner --email owner@example.com --owner >/dev/null

# The time-out only bounds a start that never gets anywhere.
timeout -s TERM 60 "$work/ballvane" >"$work/out.log" 2>&1 &
first=$!
# The opening run logs itself once the start-up game's data has arrived.
for _ in $(seq 1 500); do
  grep -qs '"game": "Saturday Lotto"' "$work/auto_history.json" && break
  sleep 0.1
done
grep -q '"game": "Saturday Lotto"' "$work/auto_history.json"

# A second start on the same workspace hands over to the first window and ends; the
# command line keeps working beside the window.
second=0
timeout -s TERM 10 "$work/ballvane" >"$work/second.log" 2>&1 || second=$?
if [ "$second" -ne 0 ] || ! kill -0 "$first" 2>/dev/null; then
  echo "a second ballvane did not hand over to the first (status $second)"
  cat "$work/second.log"
  exit 1
fi
"$work/ballvane-cli" history >/dev/null

if ! kill -0 "$first" 2>/dev/null; then
  echo "ballvane ended early"
  cat "$work/out.log"
  exit 1
fi
# Stopped by the test: timeout passes the TERM on to the window and ends with its status.
kill -TERM "$first"
status=0
wait "$first" || status=$?
first=0
if [ "$status" -ne 143 ]; then
  echo "ballvane did not end on TERM as expected (status $status)"
  cat "$work/out.log"
  exit 1
fi
if grep -E 'AddressSanitizer|runtime error|QWidget::|Startup run skipped' "$work/out.log" "$work/second.log"; then
  echo "ballvane reported problems while starting"
  exit 1
fi
echo "ballvane started, ran the opening run, kept running and took over a second start"
