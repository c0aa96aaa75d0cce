#!/usr/bin/env bash
# The main window as the X server shows it to a window manager: its name, its place centred on
# the screen, its size, and no decorations. Usage: window_props.sh PROGRAM
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
for tool in xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
prog=$1

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
"$prog" &
pid=$!

fail() { echo "FAIL: $*" >&2; exit 1; }

# The program's visible toplevel (GTK's hidden leader window also carries its pid).
win=
for _ in $(seq 300); do
  win=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Titre$' 2>/dev/null | head -n1) || true
  [ -n "$win" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before showing its window"
  sleep 0.05
done
[ -n "$win" ] || fail "no visible window named Titre"

[ "$(xdotool getwindowname "$win")" = "Titre" ] || fail "window name: $(xdotool getwindowname "$win")"
xprop -id "$win" _NET_WM_NAME | grep -qF '= "Titre"' || fail "_NET_WM_NAME: $(xprop -id "$win" _NET_WM_NAME)"

read -r sw sh < <(xdotool getdisplaygeometry)
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" = 1167 ] && [ "$HEIGHT" = 688 ] || fail "size ${WIDTH}x${HEIGHT}, want 1167x688"
[ "$X" = $(((sw - 1167) / 2)) ] && [ "$Y" = $(((sh - 688) / 2)) ] ||
  fail "at $X,$Y on a ${sw}x${sh} screen, want $(((sw - 1167) / 2)),$(((sh - 688) / 2))"

# Motif hints: flags 0x2 (decorations given), decorations 0: no title bar, border or icons.
hints=$(xprop -id "$win" _MOTIF_WM_HINTS)
case "$hints" in
  *"= 0x2, 0x0, 0x0, 0x0, 0x0"*) ;;
  *) fail "decorations: $hints" ;;
esac

echo "window $win: Titre, ${WIDTH}x${HEIGHT} at $X,$Y on ${sw}x${sh}, undecorated"
