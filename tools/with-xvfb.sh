#!/usr/bin/env bash
# Runs a command in a private test session: an X server (1920x1080, depth 24), a D-Bus session
# bus, a home and temporary folder of its own. Fails the run when a process of the session
# outlives the command, naming it (tools/test-session.py).
exec /usr/bin/python3 "$(dirname "$0")/test-session.py" "$@"
