#!/usr/bin/env bash
# Builds the Debian package from the source package in debian/ with dpkg-buildpackage, on this
# machine, and prints its path (build-deb/fractions_VERSION_ARCH.deb).
# The checkout's files (tracked, and new ones not ignored) are copied to
# build-deb/fractions-VERSION/, the source tree dpkg-buildpackage works in, so that its outputs
# land in build-deb/ as Debian puts them (beside the source tree). The copy keeps the files'
# times and dh's build folder (obj-*) stays between runs: a second run rebuilds only what
# changed, and none at all when no file did.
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
if [[ -d "$src" ]]; then
  find "$src" -mindepth 1 -maxdepth 1 ! -name 'obj-*' -exec rm -rf {} +
fi
mkdir -p "$src"
(cd "$root" && printf '%s\0' "${files[@]}" | tar --null -T - -cf -) | tar -xpf - -C "$src"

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
