#!/usr/bin/env bash
# A stand-in catalogue for the language tests, made from the template: every text translated
# as "[LANG] " and the French text, the language code entry as LANG itself, two plural forms.
# It shows which texts go through gettext before any real translation exists.
#   pseudo_catalogue.sh LANG TEMPLATE OUTPUT.mo
set -euo pipefail
lang="$1" pot="$2" out="$3"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
msgen --no-wrap -o "$tmp/en.po" "$pot"
# The mark goes on the first line that is not empty: a text that starts with a line break keeps
# it first, as msgfmt --check wants.
msgfilter --keep-header --no-wrap -i "$tmp/en.po" -o "$tmp/marked.po" \
  sed -e "0,/./s/^\(.\)/[$lang] \1/"
sed -e '/^msgctxt "code de langue"$/,/^msgstr/ s/^msgstr .*/msgstr "'"$lang"'"/' \
  -e 's/^"Language: \\n"$/"Language: '"$lang"'\\n"/' \
  -e 's/^"Plural-Forms: .*/"Plural-Forms: nplurals=2; plural=(n != 1);\\n"/' \
  -e 's/^"PO-Revision-Date: .*/"PO-Revision-Date: 2026-01-01 00:00+0000\\n"/' \
  -e 's/^"Last-Translator: .*/"Last-Translator: tests <tests@localhost>\\n"/' \
  -e 's/^"Language-Team: .*/"Language-Team: tests <tests@localhost>\\n"/' \
  -e 's/charset=CHARSET/charset=UTF-8/' \
  "$tmp/marked.po" >"$tmp/$lang.po"
mkdir -p "$(dirname "$out")"
msgfmt --check -o "$out" "$tmp/$lang.po"
