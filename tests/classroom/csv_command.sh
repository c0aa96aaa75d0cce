#!/usr/bin/env bash
# `fractions --classe --csv -` with no display: the CSV of the fixture folder on standard
# output, byte for byte, the unreadable player named on standard error, exit status 0; then
# the same into a file.
set -uo pipefail
program=$1 fixture=$2 expected=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
env -u DISPLAY "$program" --classe --csv - --dossier "$fixture" >"$work/out.csv" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; cat "$work/err"; fail=1; }
cmp "$work/out.csv" "$expected" || { echo "FAIL: standard output differs"; fail=1; }
grep -q "Yanis illisible" "$work/err" || { echo "FAIL: no word of Yanis on stderr"; fail=1; }
env -u DISPLAY FRACTIONS_DOSSIER="$fixture" "$program" --classe --csv "$work/f.csv" 2>/dev/null
cmp "$work/f.csv" "$expected" || { echo "FAIL: the file differs"; fail=1; }
env -u DISPLAY "$program" --csv "$work/g.csv" --dossier "$fixture" 2>"$work/err2"
[ $? -eq 2 ] && grep -q -- "--classe" "$work/err2" || { echo "FAIL: --csv without --classe"; fail=1; }
[ "$fail" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$fail"
