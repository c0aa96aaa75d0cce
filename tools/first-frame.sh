#!/usr/bin/env bash
# The screen as it shows a start-up probe's first frame, as PNG: run under tools/with-xvfb.sh,
# once with each of two builds' probes, then compare the two pictures (e.g. `compare -metric AE
# a.png b.png diff.png` prints the number of differing pixels). Start-up work that must change
# nothing on screen is checked this way.
#   tools/first-frame.sh PROBE OUTPUT.png
set -euo pipefail
probe="$1" out="$2"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$probe" >"$log" &
pid=$!
for _ in $(seq 200); do grep -q first_frame "$log" && break; sleep 0.05; done
grep -q first_frame "$log" || { echo "first-frame: no frame from $probe" >&2; kill "$pid"; exit 1; }
sleep 0.2  # the probe idles for a second after its first frame: the picture is still
import -window root "$out"
wait "$pid"
