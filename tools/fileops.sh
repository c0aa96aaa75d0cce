#!/usr/bin/env bash
# Counts the file-system operations (system calls on files and descriptors, strace's "file" and
# "desc" classes) of a child's actions: the program's start-up, choosing a player and recording
# one result, for a class of 28 and of 600 players. Beside each count, those on the players'
# folder (a path or a descriptor in it): each of these is a round trip when the folder is on a
# network share; the others (the program's own files, fonts, /proc) stay on the machine.
#   tools/fileops.sh PROBE    PROBE: the fileops_probe program of a Release build
set -euo pipefail
probe=$1
command -v strace >/dev/null || { echo "fileops: strace is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-22s %18s %18s\n' "action" "28 players" "600 players"
printf '%-22s %18s %18s\n' "" "(on the folder)" "(on the folder)"
declare -A counts
for n in 28 600; do
  folder="$work/classe-$n"
  # -y: descriptors are shown with their paths.
  strace -f -qq -y -e trace=file,desc -o "$work/trace-$n" "$probe" "$n" "$folder"
  # Counts the calls between the marks the probe makes before each action.
  while read -r step count shared; do
    counts[$step,$n]="$count ($shared)"
  done < <(awk -v folder="$folder" '
    /fractions-etape-/ { match($0, /fractions-etape-[a-z]+/); step = substr($0, RSTART + 16, RLENGTH - 16); next }
    step != "" && step != "fin" && !/resumed>/ { n[step]++; if (index($0, folder)) s[step]++ }
    END { for (k in n) print k, n[k], s[k] + 0 }' "$work/trace-$n")
done
for step in demarrage chargement enregistrement; do
  case $step in
    demarrage) label="start-up" ;;
    chargement) label="choosing a player" ;;
    enregistrement) label="recording a result" ;;
  esac
  printf '%-22s %18s %18s\n' "$label" "${counts[$step,28]:-0}" "${counts[$step,600]:-0}"
done
