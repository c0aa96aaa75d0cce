#!/usr/bin/env bash
# tools/po-glossary.sh on small catalogues: a translation that keeps the glossary's term passes,
# one that leaves it fails and is named, whatever the case, the accents, a line break inside the
# term or a neighbouring word; a malformed glossary or a missing file is an error of its own.
#   po_glossary_test.sh
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/tools/po-glossary.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# expect NAME STATUS GLOSSARY ENTRIES [MUST-NAME]: the catalogue is a header and ENTRIES (PO
# text); the check must exit with STATUS and, when MUST-NAME is given, print it.
expect() {
  local name=$1 want=$2 glossary=$3 entries=$4 named=${5:-}
  printf '%s' "$glossary" >"$tmp/g.tsv"
  printf 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Plural-Forms: nplurals=2; plural=(n != 1);\\n"\n\n%s\n' \
    "$entries" >"$tmp/c.po"
  "$check" "$tmp/g.tsv" "$tmp/c.po" >"$tmp/out" 2>&1
  local got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL $name: exit $got, expected $want" >&2
    sed 's/^/  | /' "$tmp/out" >&2
    failures=$((failures + 1))
  elif [ -n "$named" ] && ! grep -qF -- "$named" "$tmp/out"; then
    echo "FAIL $name: the report does not name $named" >&2
    sed 's/^/  | /' "$tmp/out" >&2
    failures=$((failures + 1))
  fi
}

strip=$'bande unité|bandes unité\tunit strip|unit strips\n'
expect "the term kept" 0 "$strip" 'msgid "Coupe une bande unité."
msgstr "Cut a unit strip."'
expect "another word" 1 "$strip" 'msgid "Coupe une bande unité."
msgstr "Cut a unit band."

msgid "Bravo !"
msgstr "Well done!"' 'Coupe une bande unité.'
expect "any case on both sides" 0 "$strip" 'msgid "BANDE UNITÉ"
msgstr "Unit Strip"'
expect "an accented capital is the same letter" 1 $'écran\tscreen\n' 'msgid "ÉCRAN PLEIN"
msgstr "Full display"' 'ÉCRAN PLEIN'
expect "a plural form of the term" 0 "$strip" 'msgid "%lu bande unité."
msgid_plural "%lu bandes unité."
msgstr[0] "%lu unit strip."
msgstr[1] "%lu unit strips."'
expect "each plural form must keep the term" 1 "$strip" 'msgid "%lu bande unité."
msgid_plural "%lu bandes unité."
msgstr[0] "%lu unit strip."
msgstr[1] "%lu strips."' '%lu strips.'
expect "the term inside a longer word does not count" 1 "$strip" 'msgid "bandes unité"
msgstr "unitstrips"'
expect "a longer French word is another word" 0 $'niveau\tlevel\n' 'msgid "Les niveaux"
msgstr "The stages"'
expect "an option name is not the word" 0 $'dossier\tfolder\n' 'msgid "--verifier-dossier ne sert pas ici"
msgstr "--verifier-dossier is of no use here"'
expect "a term broken over two lines" 0 $'mode apprentissage\tlearning mode\n' 'msgid "Mode apprentissage"
msgstr ""
"Learning\n"
"mode"'
expect "dots are dots" 1 $'ppcm\tm.c.m.\n' 'msgid "ppcm : "
msgstr "mxcxmx: "'
expect "a term ending in a dot" 0 $'ppcm\tm.c.m.\n' 'msgid "ppcm : "
msgstr "m.c.m.: "'
expect "an obsolete entry is not shipped" 0 "$strip" '#~ msgid "bande unité"
#~ msgstr "strip"'
expect "comments and blank lines" 1 $'# a comment\n\nbande unité\tunit strip\n' 'msgid "bande unité"
msgstr "strip"'
expect "a line without its tab" 2 $'bande unité unit strip\n' 'msgid "bande unité"
msgstr "unit strip"' 'expected'
expect "an empty form" 2 $'bande unité|\tunit strip\n' 'msgid "bande unité"
msgstr "unit strip"'

if "$check" "$tmp/none.tsv" "$tmp/c.po" >/dev/null 2>&1 || [ $? -ne 2 ]; then
  echo "FAIL a missing glossary is not an error" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "po_glossary_test: ok"
[ "$failures" -eq 0 ]
