#!/usr/bin/env bash
# Runs a command with a private X server (1920x1080, depth 24) and a private D-Bus session.
set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8
XD=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$XD/display" 2>"$XD/xvfb.log" &
XVFB_PID=$!
cleanup() { kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; rm -rf "$XD"; }
trap cleanup EXIT
for _ in $(seq 200); do [ -s "$XD/display" ] && break; sleep 0.05; done
[ -s "$XD/display" ] || { echo "Xvfb did not start" >&2; cat "$XD/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$XD/display")"
if command -v dbus-run-session >/dev/null; then
  # The bus and the services it starts (accessibility bus, registry) chatter on their output;
  # that goes to a log, while the command keeps the terminal's (fds 3 and 4 carry them through).
  dbus-run-session -- bash -c 'exec 1>&4 2>&3 3>&- 4>&-; exec "$@"' _ "$@" \
    3>&2 4>&1 >"$XD/dbus.log" 2>&1
else
  "$@"
fi
