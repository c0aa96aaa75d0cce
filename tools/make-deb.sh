#!/usr/bin/env bash
# Builds the Debian package of the Release build in build-deb/ with CPack's DEB generator and
# prints its path. Incremental: the package is remade only when a file it holds (or a
# packaging source) is newer than it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-deb"
jobs="${JOBS:-$(nproc)}"

if [[ ! -f "$build/build.ninja" ]]; then
  # Debian's hardening flags (fortified functions, stack protector, read-only relocations,
  # immediate binding) as any Debian package is built with.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFRAC_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
  echo "Building the package's Release build in build-deb/ ..."
fi
# Ninja's own progress, from inside the directory (no "Entering directory" line).
(cd "$build" && ninja -j"$jobs" fractions frac_packaging frac_translations) | { grep -v '^ninja: no work to do' || true; }

version=$(sed -n '1s/^fractions (\([^)]*\)).*/\1/p' "$root/packaging/changelog")
deb="$build/fractions_${version}_$(dpkg --print-architecture).deb"
if [[ ! -f "$deb" ]] ||
  [[ -n "$(find "$build/fractions" "$build/packaging" "$build/locale" "$root/packaging" "$root/po" \
    -newer "$deb" -print -quit 2>/dev/null)" ]]; then
  (cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || {
    cat "$build/cpack.log" >&2
    exit 1
  }
fi
[[ -f "$deb" ]] || { echo "make-deb: $deb was not made" >&2; exit 1; }
echo "package: ${deb#"$root"/}"
