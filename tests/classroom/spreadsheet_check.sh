#!/usr/bin/env bash
# The exports read back by a real spreadsheet program (Gnumeric's ssconvert) under a French
# locale generated here: the French kind (";" , byte-order mark, decimal comma) and the
# standard one give the same columns, the accents intact, the mean as a number (9,7 read as
# 9.7), the dates as dates (shown as day numbers: 40608 is 2011-03-06) and a name that looks
# like a formula as text.
set -uo pipefail
program=$1 fixture=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/loc"
cp -r "$fixture" "$work/classe"
printf 'Ton niveau :\n11\nTes résultats :\n1-2-25 -> Niveau 10 - Fractionner une unité : 12 point(s).\n' >"$work/classe/=1+1"
localedef -i fr_FR -f UTF-8 "$work/loc/fr_FR.UTF-8" 2>/dev/null || { echo "FAIL: localedef"; exit 1; }
fail=0
export LOCPATH="$work/loc" LC_ALL=fr_FR.UTF-8
# Read by the spreadsheet, written back as text: "|" between cells, raw values (a number read
# as a number shows as "9.7", a date as its day number). Named .txt, the file's separator is
# guessed from all its lines as a spreadsheet's text import does (for a .csv name ssconvert
# looks at one quoted cell only).
sheet() {
  cp "$1" "$1.txt"
  env -u DISPLAY ssconvert -T Gnumeric_stf:stf_assistant \
    -O 'separator=| quoting-mode=never format=raw locale=C' "$1.txt" "$1.out" >/dev/null 2>&1 &&
    tr -d '\r' <"$1.out"
}
for kind in standard tableur; do
  opt=""
  [ "$kind" = tableur ] && opt=--tableur
  env -u DISPLAY "$program" --classe --dossier "$work/classe" --csv "$work/joueurs-$kind.csv" \
    --par-joueur $opt 2>/dev/null
  env -u DISPLAY "$program" --classe --dossier "$work/classe" --csv "$work/resultats-$kind.csv" \
    $opt 2>/dev/null
  got=$(sheet "$work/joueurs-$kind.csv")
  expected='joueur|niveau|joues|reussis|dernier_jour|points|moyenne|a_aider|remarque|facteur_temps
=1+1|terminé|1|1|45689|12|12|||1
Anaïs|3|3|2|40608|10|9.7|||1
Bruno, "le grand"|7|2|1|45628|4|7.5|||1
Chloé|2|2|1|45639|3|6.5||2 lignes abîmées|1
Yanis||||||||Fichier illisible : le fichier ou son dossier n'"'"'existe plus|1
Zélie|1|0|0||||||1'
  if [ "$got" != "$expected" ]; then
    echo "FAIL: per player, $kind, as the spreadsheet reads it:"; diff <(echo "$expected") <(echo "$got"); fail=1
  fi
  got=$(sheet "$work/resultats-$kind.csv" | sed -n '1p;2p;5p;9p')
  expected='joueur|date|niveau|activite|points|resultat
=1+1|45689|10|Fractionner une unité|12|passe
Anaïs|40608|2|Fractionner une unité|10|passe
Chloé|45639|2|Fractionner une unit�|3|reste'
  if [ "$got" != "$expected" ]; then
    echo "FAIL: results, $kind, as the spreadsheet reads it:"; diff <(echo "$expected") <(echo "$got"); fail=1
  fi
done
head -c 3 "$work/joueurs-tableur.csv" | cmp -s - <(printf '\xEF\xBB\xBF') || { echo "FAIL: no byte-order mark"; fail=1; }
[ "$fail" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$fail"
