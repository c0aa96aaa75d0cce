#!/usr/bin/env bash
# Makes po/fractions.pot again from the texts marked in the code (every .cpp and .h of src/,
# so that a file added or moved is never left out), the menu entries and the AppStream
# metadata, then brings each catalogue po/*.po up to it (msgmerge: new and changed texts
# untranslated, for the translator to write; never a guess from a similar text, which reads as
# done once its fuzzy mark goes). No source references: they only move with every edit.
#   tools/update-pot.sh [OUTPUT]   OUTPUT: the template's path (po/fractions.pot by default);
#                                  with OUTPUT the catalogues are left alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
out="${1:-po/fractions.pot}"
version=$(sed -n '1s/^fractions (\([^)]*\)).*/\1/p' debian/changelog)
common=(--from-code=UTF-8 --add-comments=TRANSLATORS: --package-name=fractions
  --package-version="$version" --msgid-bugs-address=fractions@localhost --no-wrap --force-po --no-location)
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -- 'src/*.cpp' 'src/*.h' | LC_ALL=C sort >"$tmp"
else
  find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort >"$tmp"
fi
xgettext "${common[@]}" --language=C++ --keyword=_ --keyword=N_ --keyword=C_:1c,2 \
  --keyword=NC_:1c,2 --keyword=CT_:1c,2 --keyword=g_dngettext:2,3 --keyword=ngettext:1,2 \
  --keyword=countForm:1,2 --keyword=plural:2,3 --files-from="$tmp" -o "$out"
# The menu entries' Name, GenericName, Comment and Keywords.
xgettext "${common[@]}" --join-existing --language=Desktop packaging/fractions.desktop.in \
  packaging/fractions-classe.desktop.in -o "$out"
# The metadata's English texts (its French ones are written in the file itself).
GETTEXTDATADIRS="$root/packaging" xgettext "${common[@]}" --join-existing \
  --its=packaging/its/fractions-metainfo.its packaging/metainfo.xml.in -o "$out"
if [ $# -eq 0 ]; then
  for po in po/*.po; do
    [ -e "$po" ] || continue
    msgmerge --quiet --update --backup=none --no-wrap --no-location --no-fuzzy-matching \
      "$po" "$out"
  done
fi
