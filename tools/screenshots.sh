#!/usr/bin/env bash
# Takes the README's screenshots from the running program: the entry panel, then learning
# mode with three strips, one cut in thirds with a third picked out; then the teacher's view
# (tools/classe-screenshot.sh). Run under tools/with-xvfb.sh
# after a build; the program is build/fractions unless given.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath "${1:-$root/build/fractions}")"
out="$root/docs"
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# Starts the program in $work and sets win to its visible window and X, Y to that window's
# place.
start() {
  (cd "$work" && exec "$program") &
  pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --all --onlyvisible --pid "$pid" --name . 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "no window" >&2; exit 1; }
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$win")"
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

start
# Client area starts below the 25-pixel menu bar.
click() { xdotool mousemove $((X + $1)) $((Y + 25 + $2)) click "${3:-1}"; sleep 0.3; }
import -window "$win" "$out/entry.png"
click 314 77                       # Mode apprentissage
click 1031 70                      # the strip-count field
xdotool key --delay 50 BackSpace BackSpace BackSpace 3
click 1080 27                      # Bande unité

click 500 $((75 + 150 + 50))       # the second strip
click 341 536                      # Coupe en 3
click 420 $((75 + 150 + 50))       # the middle third of the cut strip
sleep 0.5
import -window "$win" "$out/learning.png"
stop

# The teacher's view of a sample class, by its own script.
"$root/tools/classe-screenshot.sh" "$program" "$out/classe.png"
