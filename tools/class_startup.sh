#!/usr/bin/env bash
# The teacher's window opened on a whole school against an empty folder: bench/startup's
# class_probe started in turn RUNS times on each, printing the process's CPU time when the
# first frame has been drawn; the medians and their ratio are printed (goal: the school within
# 1.5 times the empty view, whatever the number of lines). CPU time, not wall time: the
# machine is shared. Run under tools/with-xvfb.sh after the bench build (make bench does both).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
probe="${BENCH_DIR:-$root/build-bench}/bench/startup/class_probe"
runs="${RUNS:-11}"
players="${PLAYERS:-600}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/vide" "$work/ecole"
"$probe" --make "$work/ecole" "$players"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
declare -A cpu
for _ in $(seq "$runs"); do
  for folder in vide ecole; do
    c=$("$probe" "$work/$folder" | awk '/first_frame_cpu_us/ {print $2}')
    [ -n "$c" ] || { echo "class_startup: no figure for $folder" >&2; exit 1; }
    cpu[$folder]+="$c "
    sleep 0.3
  done
done
empty=$(tr ' ' '\n' <<<"${cpu[vide]}" | grep . | median)
school=$(tr ' ' '\n' <<<"${cpu[ecole]}" | grep . | median)
awk -v e="$empty" -v s="$school" -v n="$players" -v r="$runs" 'BEGIN {
  printf "teacher'\''s view, CPU to first frame: empty folder %.1f ms, %d players %.1f ms (medians of %d)\n", e / 1000, n, s / 1000, r
  printf "ratio %.2fx (goal <= 1.5x)\n", s / e
}'
