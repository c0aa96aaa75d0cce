#!/usr/bin/env bash
# Counts the file-system operations (system calls on files and descriptors, strace's "file" and
# "desc" classes; each is a round trip on a network share) of a child's actions: the program's
# start-up, choosing a player and recording one result, for a class of 28 and of 600 players.
#   tools/fileops.sh PROBE    PROBE: the fileops_probe program of a Release build
set -euo pipefail
probe=$1
command -v strace >/dev/null || { echo "fileops: strace is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-22s %10s %10s\n' "action" "28 players" "600 players"
declare -A counts
for n in 28 600; do
  strace -f -qq -e trace=file,desc -o "$work/trace-$n" "$probe" "$n" "$work/classe-$n"
  # Counts the calls between the marks the probe makes before each action.
  while read -r step count; do
    counts[$step,$n]=$count
  done < <(awk '
    /fractions-etape-/ { match($0, /fractions-etape-[a-z]+/); step = substr($0, RSTART + 16, RLENGTH - 16); next }
    step != "" && step != "fin" && !/resumed>/ { n[step]++ }
    END { for (s in n) print s, n[s] }' "$work/trace-$n")
done
for step in demarrage chargement enregistrement; do
  case $step in
    demarrage) label="start-up" ;;
    chargement) label="choosing a player" ;;
    enregistrement) label="recording a result" ;;
  esac
  printf '%-22s %10s %10s\n' "$label" "${counts[$step,28]:-0}" "${counts[$step,600]:-0}"
done
