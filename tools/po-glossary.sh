#!/usr/bin/env bash
# Checks that a catalogue keeps its language's glossary: every text whose French contains a
# glossary's French term (as whole words, in any case) must use that language's term in its
# translation. A glossary is a text file of lines "French term<TAB>the language's term" (blank
# lines and lines starting with # are skipped); either side may list several forms separated by
# "|" ("bande unité|bandes unité", "unit strip|unit strips"), any of which counts; each plural
# form of a translation must use one. Prints each text that breaks the glossary and exits 1;
# exits 2 when a file is unreadable or a line is malformed.
#   tools/po-glossary.sh GLOSSARY CATALOGUE.po
set -uo pipefail
glossary="${1:?usage: po-glossary.sh GLOSSARY CATALOGUE.po}"
po="${2:?usage: po-glossary.sh GLOSSARY CATALOGUE.po}"
for f in "$glossary" "$po"; do
  [ -r "$f" ] || { echo "po-glossary: cannot read $f" >&2; exit 2; }
done
# Letters, words and case are the UTF-8 ones whatever the caller's locale: "É" and "é" are the
# same letter, "unité" is one word.
export LC_ALL=C.UTF-8
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A term's forms as one extended regular expression. Each form matches whole words: it touches no
# letter, digit, "_" or "-" ("dossier" is not in the option name "--verifier-dossier"); in any case
# (each letter with two cases is given both, "[éÉ]", as grep -i may fold ASCII letters only);
# a space in it stands for any white space; other characters are taken literally.
pattern() {
  local form c lower upper i out=''
  local -a forms
  IFS='|' read -r -a forms <<<"$1"
  for form in "${forms[@]}"; do
    [ -n "$out" ] && out+='|'
    for ((i = 0; i < ${#form}; i++)); do
      c=${form:i:1}
      lower=${c,,} upper=${c^^}
      if [ "$c" = ' ' ]; then
        out+='[[:space:]]+'
      elif [ "$lower" != "$upper" ]; then
        out+="[$lower$upper]"
      elif [[ '.[]*^$+?(){}\/' == *"$c"* ]]; then
        out+="\\$c"
      else
        out+=$c
      fi
    done
  done
  printf '(^|[^[:alnum:]_-])(%s)([^[:alnum:]_-]|$)' "$out"
}

# Each translation (each plural form of one) on a line of strs, its French (msgid, then
# msgid_plural) on the same line of ids; a line break is a space. The header is left out.
if ! msgcat --force-po --no-wrap -o "$tmp/norm.po" "$po" 2>"$tmp/err"; then
  echo "po-glossary: msgcat cannot read $po:" >&2
  cat "$tmp/err" >&2
  exit 2
fi
awk -v ids="$tmp/ids" -v strs="$tmp/strs" '
  function text(line) {
    sub(/^[^"]*"/, "", line)
    sub(/"$/, "", line)
    gsub(/\\n/, " ", line)
    gsub(/\\t/, " ", line)
    gsub(/\\"/, "\"", line)
    return line
  }
  function flush(   i) {
    if (id != "")
      for (i = 0; i < n; i++) {
        print id > ids
        print form[i] > strs
      }
    id = ""
    n = 0
    key = ""
  }
  /^#/ { next }
  /^msgctxt / || (/^msgid / && key == "str") { flush() }
  /^msgid / { key = "id"; id = text($0); next }
  /^msgid_plural / { key = "id"; id = id " " text($0); next }
  /^msgstr/ { key = "str"; form[n++] = text($0); next }
  /^"/ {
    if (key == "id") id = id text($0)
    else if (key == "str") form[n - 1] = form[n - 1] text($0)
    next
  }
  /^$/ { flush() }
  END { flush() }
' "$tmp/norm.po"
touch "$tmp/ids" "$tmp/strs"

status=0
line=0
while IFS= read -r entry || [ -n "$entry" ]; do
  line=$((line + 1))
  case "$entry" in '' | '#'*) continue ;; esac
  french=${entry%%$'\t'*}
  term=${entry#*$'\t'}
  if [ "$french" = "$entry" ] || [ -z "$french" ] || [ -z "$term" ] || [[ "$term" == *$'\t'* ]] ||
    [[ "|$french|$term|" == *'||'* ]]; then
    echo "$glossary:$line: expected \"French term<TAB>term\"" >&2
    exit 2
  fi
  # The translations whose French names the term and which do not use the language's term.
  grep -nE -e "$(pattern "$french")" "$tmp/ids" | cut -d: -f1 | sort >"$tmp/named"
  grep -nvE -e "$(pattern "$term")" "$tmp/strs" | cut -d: -f1 | sort >"$tmp/lacking"
  wrong=$(comm -12 "$tmp/named" "$tmp/lacking" | sort -n)
  if [ -n "$wrong" ]; then
    echo "$po: \"$french\" is translated \"$term\" ($glossary:$line), not in:" >&2
    for n in $wrong; do
      echo "  \"$(sed -n "${n}p" "$tmp/ids")\" -> \"$(sed -n "${n}p" "$tmp/strs")\"" >&2
    done
    status=1
  fi
done <"$glossary"
exit "$status"
