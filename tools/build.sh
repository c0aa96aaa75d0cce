#!/usr/bin/env bash
# Configures a build directory of the project once (quietly), then builds a target with Ninja.
# Ninja shows its progress on one line that updates on a terminal, a line per step elsewhere.
#   tools/build.sh DIR TARGET [CMAKE-OPTION...]   (DIR relative to the project's root)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
name="$1"
dir="$root/$1"
target="$2"
shift 2
if [[ ! -f "$dir/build.ninja" ]]; then
  echo "Configuring $name/ ..."
  log="$(mktemp)"
  trap 'rm -f "$log"' EXIT
  cmake -S "$root" -B "$dir" -G Ninja "$@" >"$log" 2>&1 || {
    cat "$log" >&2
    exit 1
  }
fi
# From inside the directory: no "Entering directory" line.
cd "$dir"
ninja -j"${JOBS:-$(nproc)}" "$target"
