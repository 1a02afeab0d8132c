#!/usr/bin/env bash
# Starts the desktop app from a build folder; without a display (or before the
# window is built) it prints one headless run and says how to open the window.
set -euo pipefail
bin="${1:-build/release/bin}"
if [ -x "$bin/ballvane" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$bin/ballvane"
fi
"$bin/ballvane-cli" generate
echo
if [ -x "$bin/ballvane" ]; then
  echo "No display found. Run 'make run' from a desktop session (or start $bin/ballvane) to open the window."
else
  echo "The desktop window is not part of this build; the command line above ran one generation."
fi
