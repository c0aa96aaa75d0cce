#!/usr/bin/env bash
# The Debian package as a school's technician gets it, unpacked into a throw-away root
# (dpkg -x), never installed on this machine.
#   check_deb.sh DEB          its control fields and file list, the verdicts of Debian's own
#                             tools (lintian, desktop-file-validate, appstreamcli, man), the
#                             icons, and the menu's launcher with a stand-in program: no display
#   check_deb.sh DEB --start  the unpacked program started the way the menu starts it, in a
#                             scratch home, under the X server: its window appears and the
#                             players' folder is made in that home
# Exits 77 (skipped) when DEB is missing, a tool is missing, or --start finds no display.
set -euo pipefail
deb=$1
mode=${2:-}
[ -f "$deb" ] || { echo "no package at $deb (make deb builds it): skipped"; exit 77; }
if [ "$mode" = --start ]; then
  [ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
  tools="dpkg-deb xdotool xprop"
else
  tools="dpkg-deb lintian desktop-file-validate appstreamcli man convert file apt-get msgunfmt"
fi
for tool in $tools; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
export LC_ALL=C.UTF-8

work=$(mktemp -d)
# The tools' own scratch files (lintian's, ImageMagick's) go with the rest.
export TMPDIR="$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

id=fr.fractionsenbandes.fractions
# The languages of the shipped catalogues, as the source tree beside this script names them.
languages=$(grep -v '^#' "$(dirname "$0")/../../po/LINGUAS" | tr -s ' \t' '\n\n' | grep -v '^$' || true)
sizes="16 22 24 32 48 64 128 256"
root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/$id.desktop"
key() { sed -n "s/^$1=//p" "$desktop"; }

# The menu's launcher, made to start PROGRAM in place of /usr/bin/fractions.
launcher="$work/launcher"
make_launcher() {
  sed "s#/usr/bin/fractions#$1#" "$root$(key Exec)" >"$launcher"
  chmod +x "$launcher"
  grep -qF "$1" "$launcher" || fail "the launcher does not start /usr/bin/fractions"
}

if [ "$mode" != --start ]; then

# --- Control fields: libraries found by shlibdeps, fonts declared by hand.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = fractions ] || fail "Package: $(field Package)"
[ "$(field Section)" = education ] || fail "Section: $(field Section)"
depends=$(field Depends)
for d in libgtk2.0-0 libgmp10 libc6 fonts-dejavu-core fonts-liberation; do
  grep -qE "(^|, )$d( |,|$)" <<<"$depends" || fail "Depends lacks $d: $depends"
done
[ "$(field Recommends)" = fonts-unfonts-core ] || fail "Recommends: $(field Recommends)"
[ "$(field Suggests)" = speech-dispatcher ] || fail "Suggests: $(field Suggests)"
# Every dependency names a package this Debian has: apt would install it (simulated only).
apt-get -s -q install "$(realpath "$deb")" >"$work/apt.log" 2>&1 ||
  { fail "apt-get cannot install the package:"; cat "$work/apt.log" >&2; }

# --- The file list, exactly: mode, owner, path.
expected="-rwxr-xr-x root/root ./usr/bin/fractions
-rwxr-xr-x root/root ./usr/libexec/fractions/fractions-menu
-rw-r--r-- root/root ./usr/share/applications/$id.desktop
-rw-r--r-- root/root ./usr/share/applications/$id.classe.desktop
-rw-r--r-- root/root ./usr/share/doc/fractions/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/fractions/copyright"
for s in $sizes; do
  expected+=$'\n'"-rw-r--r-- root/root ./usr/share/icons/hicolor/${s}x${s}/apps/$id.png"
done
expected+="
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/$id.svg
-rw-r--r-- root/root ./usr/share/man/fr/man6/fractions.6.gz
-rw-r--r-- root/root ./usr/share/man/man6/fractions.6.gz
-rw-r--r-- root/root ./usr/share/metainfo/$id.metainfo.xml"
# A catalogue for each language the source tree ships (po/LINGUAS).
for lang in $languages; do
  expected+=$'\n'"-rw-r--r-- root/root ./usr/share/locale/$lang/LC_MESSAGES/fractions.mo"
done
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort)
if [ "$actual" != "$(sort <<<"$expected")" ]; then
  fail "file list differs:"
  diff <(sort <<<"$expected") <(echo "$actual") >&2 || true
fi
odd_dirs=$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')
[ -z "$odd_dirs" ] || fail "directories not 0755 root: $odd_dirs"

# --- Debian's checker: no error and no warning (information tags are listed in the log).
# Its passing verdict on these very bytes is kept beside the package, since it takes a while.
passed="${deb%.deb}.lintian-passed"
stamp="$(sha256sum <"$deb" | cut -d' ' -f1) $(dpkg-query -W -f='${Version}' lintian)"
if [ -f "$passed" ] && [ "$(head -n1 "$passed")" = "$stamp" ]; then
  tail -n +2 "$passed"
elif lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1; then
  { echo "$stamp"; grep -E '^[EWIP]:' "$work/lintian.log" || true; } >"$passed"
  tail -n +2 "$passed"
else
  rm -f "$passed"
  fail "lintian:"
  cat "$work/lintian.log" >&2
fi

# --- Desktop entry and metadata, by the tools that software centres trust.
desktop-file-validate "$desktop" || fail "desktop-file-validate"
[ "$(key Name)" = "Fractions en bandes" ] || fail "Name: $(key Name)"
grep -q "^Comment=.*fractions" "$desktop" || fail "no French comment"
[ "$(key Categories)" = "Education;Math;" ] || fail "Categories: $(key Categories)"
[ "$(key Icon)" = "$id" ] || fail "Icon: $(key Icon)"
# The teacher's entry: the same launcher, opening the class's window.
teacher="$root/usr/share/applications/$id.classe.desktop"
desktop-file-validate "$teacher" || fail "desktop-file-validate (teacher's entry)"
grep -qx "Exec=/usr/libexec/fractions/fractions-menu --classe" "$teacher" ||
  fail "teacher's entry: $(grep ^Exec= "$teacher")"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 ||
  { fail "appstreamcli validate:"; cat "$work/as.log" >&2; }
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
# Free software under the GNU GPL, version 3 or later, said where Debian and software centres
# read it; no address that leads nowhere.
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
  fail "metadata does not name the licence"
copyright="$root/usr/share/doc/fractions/copyright"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$copyright" && grep -qx 'License: GPL-3+' "$copyright" &&
  grep -q '/usr/share/common-licenses/GPL-3' "$copyright" ||
  fail "the copyright file does not give the GPL, version 3 or later"
if grep -rlF example.org "$root/usr/share" >"$work/example.log"; then
  fail "placeholder addresses in: $(tr '\n' ' ' <"$work/example.log")"
fi
[ -z "$(field Homepage)" ] || fail "Homepage: $(field Homepage)"
grep -q '<launchable type="desktop-id">'"$id"'.desktop</launchable>' "$metainfo" ||
  fail "metadata does not launch the desktop entry"
grep -q '<p xml:lang="fr">' "$metainfo" || fail "metadata has no French description"
# Each catalogue's translations in the entries and the metadata (msgfmt --desktop and --xml),
# and the catalogue itself readable by gettext.
for lang in $languages; do
  grep -q "^Comment\[$lang\]=" "$desktop" || fail "desktop entry: no Comment[$lang]"
  grep -q "^Comment\[$lang\]=" "$teacher" || fail "teacher's entry: no Comment[$lang]"
  grep -q "<summary xml:lang=\"$lang\">" "$metainfo" || fail "metadata: no summary in $lang"
  msgunfmt "$root/usr/share/locale/$lang/LC_MESSAGES/fractions.mo" >/dev/null ||
    fail "the $lang catalogue does not read"
done

# --- The manual pages, English (the default) and French: each read by man without a warning,
# and naming every option of --help.
"$root/usr/bin/fractions" --help >"$work/help.txt" || fail "--help failed"
for page in "$root/usr/share/man/man6/fractions.6.gz" "$root/usr/share/man/fr/man6/fractions.6.gz"; do
  MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$work/man.txt" 2>"$work/man.err" ||
    fail "man failed on $page"
  [ ! -s "$work/man.err" ] || { fail "man warnings ($page):"; cat "$work/man.err" >&2; }
  for opt in $(grep -oE -- '--[a-z]+' "$work/help.txt" | sort -u) FRACTIONS_DOSSIER Eleves/KOBA1; do
    grep -qF -- "$opt" "$work/man.txt" || fail "$page does not mention $opt"
  done
done
grep -q '^NAME' <(MANWIDTH=80 man -E UTF-8 -l "$root/usr/share/man/man6/fractions.6.gz") ||
  fail "the default manual page is not the English one"
grep -q '^NOM' <(MANWIDTH=80 man -E UTF-8 -l "$root/usr/share/man/fr/man6/fractions.6.gz") ||
  fail "the manual page under man/fr is not the French one"

# --- Icons: each the size its folder says; the SVG is the same drawing (the picked third at
# the middle of the bottom strip, the whole strip above it in yellow).
for s in $sizes; do
  f="$root/usr/share/icons/hicolor/${s}x${s}/apps/$id.png"
  file -b "$f" | grep -q "PNG image data, $s x $s" || fail "$f: $(file -b "$f")"
done
svg="$root/usr/share/icons/hicolor/scalable/apps/$id.svg"
file -b "$svg" | grep -q "SVG" || fail "$svg: $(file -b "$svg")"
convert "$svg" "$work/svg.png" 2>/dev/null || fail "the SVG does not render"
pixel() { convert "$work/svg.png" -format "%[pixel:p{$1,$2}]" info:; }
[ "$(pixel 60 84)" = "srgb(170,247,8)" ] || fail "SVG picked third: $(pixel 60 84)"
[ "$(pixel 60 28)" = "yellow" ] || [ "$(pixel 60 28)" = "srgb(255,255,0)" ] || fail "SVG whole strip: $(pixel 60 28)"

# --- The launcher, with a stand-in that reports where it was started and with what: the
# user's home, the school's folder and the options passed on untouched.
standin="$work/standin"
cat >"$standin" <<'STANDIN'
#!/bin/sh
{ pwd; echo "${FRACTIONS_DOSSIER-unset}"; echo "$*"; } >"$REPORT"
STANDIN
chmod +x "$standin"
make_launcher "$standin"
mkdir -p "$work/home" "$work/menu"
# case | environment | arguments | folder, FRACTIONS_DOSSIER, arguments the program gets
while IFS='|' read -r name envs args want; do
  (cd "$work/menu" && env -u FRACTIONS_DOSSIER $envs REPORT="$work/report" "$launcher" $args) ||
    fail "launcher, $name: failed"
  got=$(paste -sd'|' "$work/report" 2>/dev/null || true)
  [ "$got" = "$want" ] || fail "launcher, $name: got '$got', want '$want'"
  rm -f "$work/report"
done <<CASES
home|HOME=$work/home||$work/home|unset|
school folder|HOME=$work/home FRACTIONS_DOSSIER=/srv/classe/||$work/home|/srv/classe/|
options|HOME=$work/home|--dossier /srv/cm1 --classe|$work/home|unset|--dossier /srv/cm1 --classe
no home|-u HOME||$work/menu|unset|
missing home|HOME=$work/nowhere||$work/menu|unset|
CASES
fi

if [ "$mode" = --start ]; then
# --- Started as the menu starts it, from the unpacked tree: Exec runs the launcher, which runs
# /usr/bin/fractions (here the unpacked one) from the user's home, wherever the menu was.
make_launcher "$root/usr/bin/fractions"

# start NAME ENV...: starts the launcher from an unrelated folder with a scratch home; waits
# for its visible window, whose id it leaves in $win.
start() {
  local name=$1
  shift
  mkdir -p "$work/$name/home" "$work/$name/elsewhere"
  (cd "$work/$name/elsewhere" && exec env HOME="$work/$name/home" "$@" "$launcher") \
    >"$work/$name.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  win=
  for _ in $(seq 400); do
    win=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Titre$' 2>/dev/null | head -n1) || true
    [ -n "$win" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "$name: no window appeared"
  cat "$work/$name.log" >&2
  return 1
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

if start menu env -u FRACTIONS_DOSSIER; then
  [ -d "$work/menu/home/Eleves/KOBA1" ] || fail "menu: no ~/Eleves/KOBA1/ in the scratch home"
  [ ! -e "$work/menu/elsewhere/Eleves" ] || fail "menu: players' folder made in the menu's folder"
  xprop -id "$win" WM_CLASS | grep -qF "\"$(key StartupWMClass)\"" ||
    fail "WM_CLASS $(xprop -id "$win" WM_CLASS) does not match StartupWMClass"
  # (read whole: grep -q stopping early would break xprop's pipe)
  icon=$(xprop -id "$win" _NET_WM_ICON)
  grep -qF "Icon (126 x 126)" <<<"$icon" || fail "the window shows no 126-pixel icon"
  stop
fi
# A school's shared folder, set for every user, still wins over the home.
if start shared env FRACTIONS_DOSSIER="$work/shared/partage/CM1"; then
  [ -d "$work/shared/partage/CM1" ] || fail "shared: FRACTIONS_DOSSIER was not used"
  [ ! -e "$work/shared/home/Eleves" ] || fail "shared: the home got a players' folder as well"
  stop
fi

fi

[ "$failures" -eq 0 ] || exit 1
if [ "$mode" = --start ]; then
  echo "package $(basename "$deb"): started from the menu in a scratch home: ok"
else
  echo "package $(basename "$deb"): fields, $(wc -l <<<"$actual") files, lintian, desktop entry," \
    "metadata, manual, icons, launcher: ok"
fi
