#!/usr/bin/env bash
# Time from process start to the first drawn frame, and idle resident memory: the program's
# main window beside a bare GTK+ 2 window of the same size, medians of RUNS starts each.
# Run under tools/with-xvfb.sh after `make bench`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
probe="$root/build-bench/bench/startup/startup_probe"
runs="${RUNS:-9}"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for mode in app bare; do
  times=() mems=()
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    out=$("$probe" "$mode")
    frame=$(awk '/first_frame_ns/ {print $2}' <<<"$out")
    times+=($(((frame - start) / 1000000)))
    mems+=($(awk '/rss_kb/ {print $2}' <<<"$out"))
    sleep 0.5  # the server cleans up after the last client before the next start
  done
  printf '%-5s first frame %s ms (median of %s), idle RSS %s kB\n' "$mode" \
    "$(printf '%s\n' "${times[@]}" | median)" "$runs" "$(printf '%s\n' "${mems[@]}" | median)"
done
