#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for SECONDS each (20 by default) on a copy of its
# corpus, one after the other. New inputs land in build/fuzz/work/<target>; a crash
# leaves its input in build/fuzz/crashes/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
build=build/fuzz/fuzz
mkdir -p build/fuzz/work build/fuzz/crashes
status=0
for target in "$build"/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  work="build/fuzz/work/$name"
  mkdir -p "$work"
  echo "== $name (${seconds}s)"
  if ! ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
      "$target" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 \
      -artifact_prefix="build/fuzz/crashes/$name-" "$work" "fuzz/corpus/$name" 2>"build/fuzz/$name.log"; then
    echo "   FAILED: see build/fuzz/$name.log"
    tail -n 40 "build/fuzz/$name.log"
    status=1
  else
    grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)" "build/fuzz/$name.log" || true
  fi
done
exit $status
