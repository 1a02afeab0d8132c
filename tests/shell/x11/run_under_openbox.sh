#!/usr/bin/env bash
# Runs a test program on a real X server with a window manager, as a desktop user has
# them: a private Xvfb on a display number it picks itself, and openbox on it.
#   run_under_openbox.sh PROGRAM [ARGS...]
set -euo pipefail
work="$(mktemp -d)"
xvfb=0
openbox_pid=0
stop_x() {
  [ "$openbox_pid" -eq 0 ] || kill "$openbox_pid" 2>/dev/null || true
  [ "$xvfb" -eq 0 ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  openbox_pid=0
  xvfb=0
}
trap 'stop_x; rm -rf "$work"' EXIT

# What a failed start saw, for the test's output.
report_x() {
  echo "$1 (DISPLAY=${DISPLAY:-unset}; Xvfb $(kill -0 "$xvfb" 2>/dev/null && echo running || echo gone))"
  echo "--- Xvfb:"; cat "$work/xvfb.log"
  echo "--- openbox:"; cat "$work/openbox.log" 2>/dev/null || true
}

# Each loop returns as soon as its server is up; the bounds only end a start that never comes.
start_x() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 1 400); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$work/display" ] || { report_x "Xvfb did not start"; return 1; }
  export DISPLAY=":$(tr -d '\n' <"$work/display")"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  openbox_pid=$!
  # openbox manages the screen once it names itself on the root window.
  for _ in $(seq 1 400); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$openbox_pid" 2>/dev/null || break
    sleep 0.05
  done
  report_x "openbox did not start"
  return 1
}

mkdir -m 700 "$work/runtime" "$work/home"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
# The machine's other X servers come and go beside this one: a start they spoiled is
# reported above and made once more.
if ! start_x; then
  stop_x
  start_x
fi

QT_QPA_PLATFORM=xcb "$@"
