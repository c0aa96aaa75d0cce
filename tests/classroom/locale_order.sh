#!/usr/bin/env bash
# The command line sorts players as the window does: under a French locale (generated here
# into a private folder, whatever the machine has) "Émile" comes between "Ali" and "eva", as
# a French reader expects, which needs the locale set before the export runs.
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/loc" "$work/classe"
if ! localedef -i fr_FR -f UTF-8 "$work/loc/fr_FR.UTF-8" 2>"$work/localedef.err"; then
  echo "FAIL: localedef could not make fr_FR.UTF-8"; cat "$work/localedef.err"; exit 1
fi
for name in Zoé eva Émile Ali; do
  printf 'Ton niveau :\n1\nTes résultats :\n1-2-25 -> Niveau 1 - Fractionner une unité : 12 point(s).\n' >"$work/classe/$name"
done
fail=0
order() {  # the players' order of the export per player, under the locale given
  env -u DISPLAY LOCPATH="$work/loc" LC_ALL="$1" "$program" --classe --csv - --par-joueur \
    --dossier "$work/classe" | tail -n +2 | cut -d, -f1 | tr '\n' ' '
}
got=$(order fr_FR.UTF-8)
[ "$got" = "Ali Émile eva Zoé " ] || { echo "FAIL: French order: $got"; fail=1; }
# The C locale compares bytes after case folding: É after every ASCII letter.
got=$(order C)
[ "$got" = "Ali eva Zoé Émile " ] || { echo "FAIL: C order: $got"; fail=1; }
[ "$fail" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$fail"
