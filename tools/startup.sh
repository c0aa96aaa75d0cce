#!/usr/bin/env bash
# Start-up against the toolkit's floor: the program's probe and a bare GTK+ 2 window of the same
# size (bench/startup/bare_window.c, linked with GTK alone), started in turn PAIRS times each.
# Each start prints the process's CPU time when its first frame has been drawn and its resident
# memory after a second of idling; the medians and their ratios are printed. CPU time, not wall
# time: the machine is shared, and waiting on the X server is not the program's work.
# A third window, the bare one showing the entry screen's texts in their faces and sizes, looked up
# as the program looks them up (GTK alone, bare_window --textes), tells what those fonts cost a
# window at best: the floor for this screen.
# Run under tools/with-xvfb.sh after the bench build (make bench does both).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${BENCH_DIR:-$root/build-bench}/bench/startup"
pairs="${PAIRS:-11}"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
declare -A cpu mem
for _ in $(seq "$pairs"); do
  for mode in app bare texts; do
    case "$mode" in
      app) cmd=("$bin/startup_probe") ;;
      bare) cmd=("$bin/bare_window") ;;
      texts) cmd=("$bin/bare_window" --textes) ;;
    esac
    out=$("${cmd[@]}")
    c=$(awk '/first_frame_cpu_us/ {print $2}' <<<"$out")
    m=$(awk '/rss_kb/ {print $2}' <<<"$out")
    if [ -z "$c" ] || [ -z "$m" ]; then echo "startup: $mode printed no figures" >&2; exit 1; fi
    cpu[$mode]+="$c "
    mem[$mode]+="$m "
    sleep 0.3  # the server cleans up after the last client before the next start
  done
done
for mode in app bare texts; do
  c=$(tr ' ' '\n' <<<"${cpu[$mode]}" | grep . | median)
  m=$(tr ' ' '\n' <<<"${mem[$mode]}" | grep . | median)
  printf '%-5s CPU to first frame %6.1f ms, idle RSS %6.1f MB (medians of %s)\n' "$mode" \
    "$(awk -v c="$c" 'BEGIN {print c / 1000}')" "$(awk -v m="$m" 'BEGIN {print m / 1024}')" "$pairs"
  eval "${mode}_cpu=$c ${mode}_mem=$m"
done
awk -v ac="$app_cpu" -v bc="$bare_cpu" -v am="$app_mem" -v bm="$bare_mem" \
  -v tc="$texts_cpu" -v tm="$texts_mem" 'BEGIN {
  printf "ratio CPU to first frame %.2fx (goal <= 2.0x), idle RSS %.2fx (goal <= 1.6x)\n", ac / bc, am / bm
  printf "texts alone against the bare window: CPU %.2fx, idle RSS %.2fx\n", tc / bc, tm / bm
}'
