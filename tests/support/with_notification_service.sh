#!/usr/bin/env bash
# Runs a command on a private session bus beside the stand-in notification service, which
# writes what it is sent to $1:  with_notification_service.sh OUT COMMAND...
# Start with dbus-run-session -- bash with_notification_service.sh OUT COMMAND...
set -euo pipefail
out="$1"
shift
: >"$out"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
/usr/bin/python3 "$here/notification_service.py" "$out" &
service=$!
trap 'kill "$service" 2>/dev/null || true' EXIT
gdbus wait --session --timeout 10 org.freedesktop.Notifications
"$@"
