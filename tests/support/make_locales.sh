#!/usr/bin/env bash
# Compiles the locales the language tests switch between into DIR, without root and whatever
# the machine has generated: LOCPATH=DIR then makes setlocale find them. Each is made once.
#   make_locales.sh DIR
set -euo pipefail
dir="${1:?usage: make_locales.sh DIR}"
mkdir -p "$dir"
# en_US and nl_NL besides the languages' own: a date written month first, and a language with
# no catalogue of the program's.
for l in fr_FR en_GB es_ES de_DE it_IT pt_PT pt_BR en_US nl_NL; do
  [ -f "$dir/$l.UTF-8/LC_CTYPE" ] && continue
  if [ ! -f "/usr/share/i18n/locales/$l" ]; then
    echo "make_locales: the locale source $l is missing (package locales)" >&2
    exit 1
  fi
  # localedef exits 1 on mere warnings of the sources; the locale is then made all the same.
  localedef -i "$l" -f UTF-8 "$dir/$l.UTF-8.tmp" >/dev/null 2>&1 || true
  [ -f "$dir/$l.UTF-8.tmp/LC_CTYPE" ] || { echo "make_locales: $l could not be made" >&2; exit 1; }
  rm -rf "$dir/$l.UTF-8"
  mv "$dir/$l.UTF-8.tmp" "$dir/$l.UTF-8"
done
echo "locales ready in $dir"
