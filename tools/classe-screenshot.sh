#!/usr/bin/env bash
# Takes docs/classe.png, the README's picture of the teacher's view: the real window
# (fractions --classe) on a sample class of eight children made here, one of them playing on
# another computer (a presence written just before the window opens), one stuck at her level
# (the "À aider" column), one with extra time, the stuck child's row chosen so that her history
# and chart show below. Run under tools/with-xvfb.sh (or any X display) after a build:
#
#   tools/with-xvfb.sh tools/classe-screenshot.sh [PROGRAM [PNG]]
#
# PROGRAM is build/fractions unless given, PNG docs/classe.png. Needs xdotool, ImageMagick's
# import, and the French locale or its source (localedef compiles it here when the system lacks
# it), so that the names sort and the dates read as in a French school.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath "${1:-$root/build/fractions}")"
png="$(realpath -m "${2:-$root/docs/classe.png}")"
work=$(mktemp -d)
pid=""
made_class=""
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work" ${made_class:+"$made_class"}' EXIT

for tool in xdotool import; do
  command -v "$tool" >/dev/null || { echo "classe-screenshot: $tool is missing" >&2; exit 1; }
done
# French order (É with E) and dates: the system's French locale, else one compiled here.
locales=()
if ! locale -a 2>/dev/null | grep -qix 'fr_FR.utf-\?8'; then
  mkdir -p "$work/locales"
  localedef -i fr_FR -f UTF-8 "$work/locales/fr_FR.UTF-8" >/dev/null 2>&1 || true
  [ -f "$work/locales/fr_FR.UTF-8/LC_CTYPE" ] ||
    { echo "classe-screenshot: no French locale (package locales)" >&2; exit 1; }
  locales=(LOCPATH="$work/locales")
fi

# The window names its folder by its whole path: a short one, as a school's would read, made
# for the picture and removed afterwards (never one that is there already).
class="${CLASSE_DOSSIER:-/tmp/classe-CM1}"
if [ -e "$class" ]; then
  echo "classe-screenshot: $class is there already; set CLASSE_DOSSIER to a new folder" >&2
  exit 1
fi
made_class="$class"
mkdir -p "$class/.fractions-dossier/presences" "$class/Reglages"

# player LEVEL LINE...: a player's file, its level and its results lines ("DAY LEVEL POINTS",
# the day in December 2026).
player() {
  local name="$1" level="$2" run day played points activity
  shift 2
  {
    printf 'Ton niveau :\n%s\nTes résultats :\n' "$level"
    for run in "$@"; do
      read -r day played points <<<"$run"
      activity="Fractionner une unité"
      if [ "$played" -ge 6 ]; then activity="Isoler une fraction inférieure à l'unité"; fi
      printf '%s-12-26 -> Niveau %s - %s : %s point(s).\n' "$day" "$played" "$activity" "$points"
    done
  } >"$class/$name"
}

player "Anaïs" 5 "1 1 12" "2 2 10" "3 3 11" "7 4 13" "8 5 6"
player "Baptiste" 3 "1 1 10" "2 2 12" "4 3 5" "8 3 8"
player "Chloé" 7 "1 1 14" "1 2 12" "2 3 15" "3 4 11" "4 5 10" "7 6 12" "8 7 9"
player "Élodie" 2 "2 1 11" "3 2 4" "4 2 6" "7 2 5" "8 2 7"
player "Inès" 4 "1 1 13" "2 2 10" "3 3 12" "8 4 9"
player "Jérémy" 2 "3 1 10" "8 2 8"
player "Léo" 6 "1 1 15" "2 2 14" "3 3 12" "4 4 13" "7 5 10" "8 6 7"
player "Zoé" 1

# Inès has her time multiplied by 1.5 on each level.
printf '[Temps supplémentaire]\nInès=1,5\n' >"$class/Reglages/temps.ini"

# Chloé plays on PC-07 since 10 h 32 today: her copy's presence, just written (the view judges
# a presence by when it was last written, not by its start).
since=$(date -d 'today 10:32' +%s)
printf '[Presence]\nmachine=PC-07\njoueur=Chloé\ndepuis=%s\n' "$since" \
  >"$class/.fractions-dossier/presences/PC-07-4242-5a1e0c3d"

(cd "$work" && exec env "${locales[@]}" LC_ALL=fr_FR.UTF-8 "$program" --classe --dossier "$class") &
pid=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --all --onlyvisible --pid "$pid" --name . 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "classe-screenshot: no window" >&2; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$win")"

# Élodie's row, the fourth in French order (the table's first row lies at y 101 in the window).
xdotool mousemove $((X + 60)) $((Y + 101 + 3 * 26)) click 1
sleep 0.5
import -window "$win" "$png"
echo "classe-screenshot: $png written"
