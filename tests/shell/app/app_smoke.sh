#!/usr/bin/env bash
# Starts the real ballvane binary offscreen from a private copy of the build's install
# folder: with a remembered owner session it must run the startup sequence (official
# refresh against a closed local port, opening run) and keep running until stopped.
set -euo pipefail
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$bin/ballvane" "$bin/ballvane-cli" "$bin/assets" "$bin/data" "$bin/VERSION" "$bin/release_feed.json" "$work/"
export QT_QPA_PLATFORM=offscreen
export BALLVANE_DATA_DIR="$work/user"
export BALLVANE_SITE_URL="http://127.0.0.1:9" BALLVANE_RESULTS_API_URL="http://127.0.0.1:9"

printf 'smoke-test-pass\n' | "$work/ballvane-cli" accounts add --name Owner --email owner@example.com --owner >/dev/null

status=0
timeout -s TERM 10 "$work/ballvane" >"$work/out.log" 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
  echo "ballvane ended early with status $status"
  cat "$work/out.log"
  exit 1
fi
if grep -E 'AddressSanitizer|runtime error|QWidget::|Startup run skipped' "$work/out.log"; then
  echo "ballvane reported problems while starting"
  exit 1
fi
# The opening run logs itself once the start-up game's data has arrived.
grep -q '"game": "Saturday Lotto"' "$work/auto_history.json"
echo "ballvane started, ran the opening run and kept running"
