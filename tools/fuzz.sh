#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each briefly on a copy of its committed
# corpus (the committed corpus is never modified). Exits non-zero when an input crashes.
#   FUZZ_TIME  seconds per target (default 20)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_TIME:-20}"

# The fuzz targets are their own small CMake project; a cache left by another configuration of
# this directory would make cmake refuse it.
if [[ -f "$build/CMakeCache.txt" ]] &&
  ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root/tests/fuzz" "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
CC=clang CXX=clang++ cmake -S "$root/tests/fuzz" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
(cd "$build" && ninja --quiet -j2 playerfile_fuzz classroom_fuzz) |
  { grep -v "^ninja: no work to do" || true; }

# Everything the fuzzers write goes here, on tmpfs when there is one; removed at the end.
work="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"
# One target: its corpus copied, then fuzzed for the given time.
fuzz_one() {
  local target=$1 corpus="$root/tests/fuzz/corpus"
  if [[ "$target" == classroom_fuzz ]]; then corpus="$root/tests/fuzz/classroom_corpus"; fi
  cp -r "$corpus" "$work/$target"
  # Crashing inputs are kept in build-fuzz/artifacts/ to be replayed with: $target FILE
  TMPDIR="$work" "$build/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$work/$target" 2>"$work/$target.log"
}
# The targets run side by side, one per core.
targets=(playerfile_fuzz classroom_fuzz)
pids=()
echo "fuzzing ${targets[*]} for ${seconds}s"
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "$target: $(grep -E '^stat::number_of_executed_units' "$work/$target.log" || true)"
  else
    status=$?
    tail -n 60 "$work/$target.log" >&2
    echo "$target: crash (status $status), input kept under $build/artifacts/" >&2
    failed=1
  fi
done
exit "$failed"
