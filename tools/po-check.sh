#!/usr/bin/env bash
# Checks the translations: the template holds every text marked in the code today (it is made
# again into a scratch file and compared), and each catalogue named in po/LINGUAS compiles
# (msgfmt --check), answers every text of the template (msgcmp), has no fuzzy or untranslated
# entry and keeps its language's glossary po/glossary/<lang>.tsv (tools/po-glossary.sh: one word
# for each notion on every screen). Prints msgfmt's statistics for each.
#   tools/po-check.sh
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root" || exit 2
status=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A text marked in the code but missing from the template (or the reverse) means `make pot`
# was not run after the change.
if ! "$root/tools/update-pot.sh" "$tmp/fresh.pot" 2>"$tmp/xgettext.log"; then
  cat "$tmp/xgettext.log" >&2
  exit 1
fi
if ! msgcmp --use-untranslated "$tmp/fresh.pot" po/fractions.pot >"$tmp/cmp1.log" 2>&1 ||
  ! msgcmp --use-untranslated po/fractions.pot "$tmp/fresh.pot" >"$tmp/cmp2.log" 2>&1; then
  echo "po/fractions.pot is out of date: run make pot" >&2
  cat "$tmp/cmp1.log" "$tmp/cmp2.log" >&2
  status=1
fi

languages=$(grep -v '^#' po/LINGUAS | tr -s ' \t' '\n\n' | grep -v '^$' || true)
for lang in $languages; do
  po="po/$lang.po"
  if [ ! -f "$po" ]; then
    echo "$po: named in po/LINGUAS but missing" >&2
    status=1
    continue
  fi
  if ! stats=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$po" 2>&1); then
    echo "$po: msgfmt --check fails:" >&2
    echo "$stats" >&2
    status=1
    continue
  fi
  echo "$lang: $stats"
  if grep -q '^#: ' "$po"; then
    echo "$po: carries source references (make pot leaves them out): run make pot" >&2
    status=1
  fi
  if grep -qE 'fuzzy|untranslated' <<<"$stats"; then
    echo "$po: fuzzy or untranslated entries are not shipped" >&2
    status=1
  fi
  if ! msgcmp "$po" po/fractions.pot >"$tmp/cmp.log" 2>&1; then
    echo "$po: texts of the template are missing (run make pot, then translate them):" >&2
    cat "$tmp/cmp.log" >&2
    status=1
  fi
  glossary="po/glossary/$lang.tsv"
  if [ ! -f "$glossary" ]; then
    echo "$po: its glossary $glossary is missing" >&2
    status=1
  elif ! "$root/tools/po-glossary.sh" "$glossary" "$po"; then
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "po-check: ok"
exit "$status"
