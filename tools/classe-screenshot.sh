#!/usr/bin/env bash
# Takes the README's screenshot of the teacher's view (docs/classe.png): the fixture class of
# the tests, the first player's row chosen. Run under tools/with-xvfb.sh after a build;
# the program is build/fractions unless given. It reads the default folder ./Eleves/KOBA1/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build/fractions}"
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/Eleves"
cp -a "$root/tests/classroom/fixture" "$work/Eleves/KOBA1"
cd "$work"
"$program" --classe &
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
xdotool mousemove $((X + 60)) $((Y + 101)) click 1   # the first player's row
sleep 0.5
import -window "$win" "$root/docs/classe.png"
