#!/usr/bin/env bash
# Runs a test program on a real X server with a window manager, as a desktop user has
# them: a private Xvfb on a display number it picks itself, and openbox on it.
#   run_under_openbox.sh PROGRAM [ARGS...]
set -euo pipefail
work="$(mktemp -d)"
xvfb=0
openbox_pid=0
cleanup() {
  [ "$openbox_pid" -eq 0 ] || kill "$openbox_pid" 2>/dev/null || true
  [ "$xvfb" -eq 0 ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 400); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$work/display")"

mkdir -m 700 "$work/runtime" "$work/home"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
# openbox manages the screen once it names itself on the root window.
for _ in $(seq 1 400); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }

QT_QPA_PLATFORM=xcb "$@"
