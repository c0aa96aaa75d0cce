#!/usr/bin/env bash
# Builds the Debian package from the source package in debian/ with dpkg-buildpackage, on this
# machine, and prints its path (build-deb/fractions_VERSION_ARCH.deb).
# The checkout's files (tracked, and new ones not ignored) are copied to
# build-deb/fractions-VERSION/, the source tree dpkg-buildpackage works in, so that its outputs
# land in build-deb/ as Debian puts them (beside the source tree). Only files whose content
# changed are copied again, and dh's build folder (obj-*) stays between runs: a second run
# rebuilds only what changed, and none at all when no file did.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-deb"
jobs="${JOBS:-$(nproc)}"

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
src="$out/fractions-$version"
deb="$out/fractions_${version}_${arch}.deb"
# A build folder of the former CMake-only packaging is of no use to dpkg-buildpackage.
[[ ! -f "$out/CMakeCache.txt" ]] || rm -rf "$out"
mkdir -p "$out"

# The files of the checkout, with their sizes and times: the same list as the last build's, and
# its package still there, is nothing to do.
mapfile -d '' files < <(cd "$root" && git ls-files -z -co --exclude-standard | while IFS= read -r -d '' f; do
  [[ -e $f || -L $f ]] && printf '%s\0' "$f"
done)
manifest=$(cd "$root" && printf '%s\0' "${files[@]}" | xargs -0 stat -c '%n %s %Y' | sha256sum)
if [[ -f "$deb" && -f "$out/manifest" && "$(cat "$out/manifest")" == "$manifest" ]]; then
  echo "package: ${deb#"$root"/}"
  exit 0
fi

echo "Building the Debian package in ${src#"$root"/} (dpkg-buildpackage) ..."
rm -f "$out/manifest"
mkdir -p "$src"
# What the source tree holds beyond the checkout's files (the last build's debian/ outputs, files
# since removed) goes; dh's build folder stays.
declare -A listed
for f in "${files[@]}"; do listed["$f"]=1; done
while IFS= read -r -d '' p; do
  p=${p#./}
  [[ -n ${listed["$p"]+x} ]] || rm -f "$src/$p"
done < <(cd "$src" && find . -path './obj-*' -prune -o \( -type f -o -type l \) -print0)
# A file is copied only when its content differs from the copy's, and then gets the time of the
# copy: a source changed while the last build was running is never older than its object, as it
# would be if the checkout's own times were kept.
for f in "${files[@]}"; do
  from="$root/$f" to="$src/$f"
  if [[ -L $from ]]; then
    [[ -L $to && "$(readlink "$to")" == "$(readlink "$from")" ]] && continue
  elif [[ ! -L $to ]] && cmp -s "$from" "$to"; then
    continue
  fi
  mkdir -p "$(dirname "$to")"
  rm -f "$to"
  cp -P --preserve=mode "$from" "$to"
done

# A binary-only build (-b) without the clean step (-nc), which would remove the build folder;
# unsigned. dpkg-buildpackage's own log goes to a file, shown when it fails.
log="$out/dpkg-buildpackage.log"
if ! (cd "$src" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc -b -nc >"$log" 2>&1); then
  tail -n 60 "$log" >&2
  echo "make-deb: dpkg-buildpackage failed; its whole log: ${log#"$root"/}" >&2
  exit 1
fi
[[ -f "$deb" ]] || { echo "make-deb: $deb was not made" >&2; exit 1; }
echo "$manifest" >"$out/manifest"
echo "package: ${deb#"$root"/}"
