#!/usr/bin/env bash
# The source package of debian/ built and tested in clean Debian 12 roots (needs root):
#   deb-root.sh amd64  dpkg-buildpackage -us -uc in a root holding only the build dependencies;
#                      lintian on the source and binary packages; then autopkgtest
#                      (debian/tests) on the built package in a second, fresh root, through
#                      autopkgtest's "null" server run inside that root
#   deb-root.sh i386   cross-built in an amd64 root with i386 added (dpkg-buildpackage
#   deb-root.sh arm64  --host-arch ARCH -Pcross,nocheck), then the display-less tests (CTest's
#                      label "unit") cross-built and run under qemu-user
# The roots are made with mmdebstrap from the machine's Debian mirror, as
# /work/shared/fresh-root-test makes its own, and kept as tarballs with the build dependencies
# installed under $FRAC_DEB_CACHE (default /var/tmp/frac-deb), remade only when debian/control
# or what this script puts in them changes; the downloaded packages are kept there too. Each
# run unpacks a fresh copy and removes it afterwards. Everything runs at the lowest priority,
# one compiler at a time. The results (packages, logs) go to $FRAC_DEB_CACHE/out-ARCH/.
set -euo pipefail
what=${1:?usage: deb-root.sh amd64|i386|arm64 [--autopkgtest-only]}
# amd64 --autopkgtest-only: the tests of the installed package again, on the package the last
# run built (in $FRAC_DEB_CACHE/out-amd64/).
only=${2:-}
repo="$(cd "$(dirname "$0")/.." && pwd)"
cache=${FRAC_DEB_CACHE:-/var/tmp/frac-deb}
suite=bookworm
[ "$(id -u)" = 0 ] || { echo "deb-root.sh: needs root (mmdebstrap, chroot)" >&2; exit 1; }
if ! command -v mmdebstrap >/dev/null || ! command -v arch-test >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq mmdebstrap arch-test >/dev/null
fi
mirror=$(grep -h "^deb " /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
  awk '$2 ~ /debian\/?$/ {print $2}' | head -1 || true)
[ -n "$mirror" ] || mirror=$(grep -h "^URIs:" /etc/apt/sources.list.d/*.sources 2>/dev/null |
  awk '$2 ~ /debian\/?$/ {print $2}' | head -1 || true)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
version=$(dpkg-parsechangelog -l "$repo/debian/changelog" -S Version)
out="$cache/out-$what"
mkdir -p "$cache/apt-archives" "$out"
[ -n "$only" ] || rm -rf "${out:?}"/*
log() { echo "[$(date +%T)] $*"; }
start=$(date +%s)

# i386 and arm64 are cross-built in an amd64 root with the architecture added (dpkg-buildpackage
# --host-arch ARCH -Pcross,nocheck): this machine's kernel runs no i386 program natively, and a
# compiler under emulation would take hours. Their programs, the display-less tests among them,
# run under qemu-user. The tests' own needs beyond the build's: GoogleTest, locales' sources for
# the language tests' locales, pdftotext for the class report's pages, Python for listing the
# tests.
case $what in
  amd64) root_arch=amd64 extra='' profiles='' ;;
  i386 | arm64)
    root_arch=amd64,$what profiles=cross,nocheck
    extra=crossbuild-essential-$what,qemu-user-static,libgtest-dev:$what,locales,poppler-utils
    extra+=,python3 ;;
  *) echo "deb-root.sh: amd64, i386 or arm64" >&2; exit 2 ;;
esac
# The emulator's name for the processor (as debian/rules names it for the icons' tool).
qemu_cpu=$(dpkg-architecture -a"$what" -qDEB_HOST_GNU_CPU 2>/dev/null | sed 's/^i686$/i386/')

# make_root NAME ARCHES VARIANT PACKAGES [builddep [APT-ARGS]]: the tarball $cache/NAME-KEY.tar
# of a root of ARCHES with PACKAGES and, given "builddep", the build dependencies of
# debian/control (apt-get build-dep APT-ARGS). Prints the tarball's path.
make_root() {
  local name=$1 arches=$2 variant=$3 packages=$4 builddep=${5:-} aptargs=${6:-}
  local key
  key=$(cat "$repo/debian/control" <(echo "$suite $*") | sha256sum | cut -c1-12)
  local tarball="$cache/$name-$key.tar"
  if [ ! -f "$tarball" ]; then
    log "making the root $name (mmdebstrap, $suite, $arches) ..." >&2
    rm -f "$cache/$name"-*.tar
    local hooks=(
      --setup-hook='mkdir -p "$1"/var/cache/apt/archives/'
      --setup-hook="sync-in $cache/apt-archives/ /var/cache/apt/archives/")
    if [ -n "$builddep" ]; then
      hooks+=(--customize-hook='mkdir -p "$1"/tmp/src'
        --customize-hook="copy-in $repo/debian /tmp/src"
        --customize-hook="chroot \"\$1\" env DEBIAN_FRONTEND=noninteractive \
          apt-get build-dep -y $aptargs /tmp/src"
        --customize-hook='rm -rf "$1"/tmp/src')
    fi
    hooks+=(--customize-hook="sync-out /var/cache/apt/archives/ $cache/apt-archives/"
      --customize-hook='rm -f "$1"/var/cache/apt/archives/*.deb')
    nice -n 19 mmdebstrap --variant="$variant" --architectures="$arches" --skip=download/empty \
      ${packages:+--include="$packages"} "${hooks[@]}" \
      "$suite" "$tarball.part.tar" "$mirror" >"$cache/$name.log" 2>&1 ||
      {
        tail -n 20 "$cache/$name.log" >&2
        echo "deb-root.sh: the root $name was not made" >&2
        exit 1
      }
    mv "$tarball.part.tar" "$tarball"
  fi
  echo "$tarball"
}

# The unpacked roots of this run: mounted file systems, processes left inside, the tree itself.
roots=()
binfmt=
cleanup() {
  # Every step is tried, whatever the one before gave: nothing here stops at a failure.
  set +e
  local r p m
  for r in "${roots[@]}"; do
    for p in /proc/[0-9]*; do
      if [ "$(readlink "$p/root" 2>/dev/null)" = "$r" ]; then kill -9 "${p#/proc/}" 2>/dev/null; fi
    done
    for m in dev/pts dev proc sys; do umount -l "$r/$m" 2>/dev/null; done
    # Removed only once nothing of the machine is mounted inside any more.
    if grep -qF " $r/" /proc/mounts; then
      echo "deb-root.sh: $r still has file systems mounted; left in place" >&2
    else
      rm -rf "$r"
    fi
  done
  if [ -n "$binfmt" ] && [ -e "/proc/sys/fs/binfmt_misc/$binfmt" ]; then
    echo -1 >"/proc/sys/fs/binfmt_misc/$binfmt"
  fi
}
trap cleanup EXIT

# unpack TARBALL: a fresh copy of the root, its /proc, /sys and /dev mounted, at the path it
# leaves in $r (not printed: the list of roots to clean up must be this shell's).
unpack() {
  r=$(mktemp -d "$cache/run.XXXXXX")
  roots+=("$r")
  tar -C "$r" -xf "$1"
  mount -t proc proc "$r/proc"
  mount --rbind /sys "$r/sys"
  mount --rbind /dev "$r/dev"
  cp /etc/resolv.conf "$r/etc/resolv.conf"
}

# The checkout's files (tracked, and new ones not ignored) as the source tree /build/fractions-V
# of root R, owned by the unprivileged user the build runs as.
copy_source() {
  local r=$1
  mkdir -p "$r/build/fractions-$version"
  (cd "$repo" && git ls-files -z -co --exclude-standard | while IFS= read -r -d '' f; do
    [[ -e $f || -L $f ]] && printf '%s\0' "$f"
  done | tar --null -T - -cf -) | tar -xf - -C "$r/build/fractions-$version"
  chown -R nobody:nogroup "$r/build"
}

# in_root [--root] R COMMAND: COMMAND run by bash in root R as the unprivileged user (as root
# with --root: the tests, as `make test`, check what keeps a file's owner), at low priority.
in_root() {
  local user=nobody:nogroup
  if [ "$1" = --root ]; then
    user=0:0
    shift
  fi
  local r=$1
  shift
  nice -n 19 chroot --userspec="$user" "$r" env -i HOME=/build LC_ALL=C.UTF-8 \
    PATH=/usr/sbin:/usr/bin:/sbin:/bin DEB_BUILD_OPTIONS="parallel=1 ${DEB_BUILD_OPTIONS:-}" \
    bash -euo pipefail -c "cd /build && $*"
}

if [ -z "$only" ]; then
  builddep_args=
  [ "$what" = amd64 ] || builddep_args="--host-architecture $what"
  [ -z "$profiles" ] || builddep_args+=" -P $profiles"
  variant=buildd
  tarball=$(make_root "build-$what" "$root_arch" "$variant" "$extra" builddep "$builddep_args")
  log "root ready: $tarball ($(($(date +%s) - start)) s)"
  unpack "$tarball"
  copy_source "$r"

  # --- The package.
  t0=$(date +%s)
  if [ "$what" != amd64 ]; then
    build_cmd="dpkg-buildpackage -us -uc -B --host-arch $what -P$profiles"
  else
    build_cmd="dpkg-buildpackage -us -uc"
  fi
  log "building: $build_cmd"
  if ! in_root "$r" "cd fractions-$version && $build_cmd" >"$out/build.log" 2>&1; then
    tail -n 40 "$out/build.log"
    echo "deb-root.sh: the $what build failed; log: $out/build.log" >&2
    exit 1
  fi
  find "$r/build" -maxdepth 1 -type f -exec cp {} "$out/" \;
  log "built in $(($(date +%s) - t0)) s: $(cd "$out" && echo ./*.deb)"

  # --- Debian's checker on the source and binary packages: no error, no warning.
  changes=$(ls "$out"/*.changes)
  if lintian --fail-on error,warning --display-info "$changes" >"$out/lintian.log" 2>&1; then
    info=$(grep -cE '^[IP]:' "$out/lintian.log" || true)
    log "lintian: no error, no warning; informational tags: $info"
  else
    cat "$out/lintian.log"
    echo "deb-root.sh: lintian found errors or warnings" >&2
    exit 1
  fi
  grep -E '^[EWIP]:' "$out/lintian.log" || true
elif [ "$only" != --autopkgtest-only ] || [ "$what" != amd64 ]; then
  echo "deb-root.sh: --autopkgtest-only is for amd64" >&2
  exit 2
fi

# --- The display-less tests, built from the same source for the package's architecture: those
# labelled "unit" but the spreadsheet's read-back, which needs Gnumeric and checks no more of
# the program than the CSV test does.
tests='-L unit -E ^classe_spreadsheet\$'
run_nodisplay() {
  local r=$1 configure obj
  # Configured as debian/rules configures the package (the same flags, the emulator), the tests
  # added, in the package's own build folder: the programs tested are built from the package's
  # objects, and only the tests are compiled again.
  obj=obj-$(dpkg-architecture -a"$what" -qDEB_HOST_GNU_TYPE 2>/dev/null)
  configure="export DEB_BUILD_MAINT_OPTIONS=hardening=+all &&
    eval \$(dpkg-architecture -a$what -s 2>/dev/null) &&
    dh_auto_configure --buildsystem=cmake+ninja -- -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DFRAC_TESTS=ON -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/qemu-$qemu_cpu-static"
  log "display-less tests: configure and build"
  t0=$(date +%s)
  # The programs these tests run, and the catalogues they read, built; then run.
  in_root "$r" "cd fractions-$version && $configure >/dev/null &&
    targets=\$(cd $obj && ninja -t targets all | cut -d: -f1 >ninja-targets.txt &&
      ctest -N $tests --show-only=json-v1 | python3 -c '
import json, os, sys
known = set(open(\"ninja-targets.txt\").read().split())
names = set()
for t in json.load(sys.stdin)[\"tests\"]:
    for a in t.get(\"command\", []):
        if os.path.relpath(a) in known:
            names.add(os.path.relpath(a))
print(\" \".join(sorted(names)))') &&
    ninja -C $obj -j1 \$targets frac_translations frac_pseudo_catalogues" \
    >"$out/tests-build.log" 2>&1 ||
    { tail -n 40 "$out/tests-build.log"; echo "deb-root.sh: the tests' build failed" >&2; exit 1; }
  log "built in $(($(date +%s) - t0)) s; running"
  t0=$(date +%s)
  if in_root --root "$r" "cd fractions-$version/$obj && ctest $tests --output-on-failure \
      --timeout 1200" >"$out/tests.log" 2>&1; then
    log "display-less tests passed in $(($(date +%s) - t0)) s:" \
      "$(grep -E 'tests passed' "$out/tests.log")"
  else
    tail -n 80 "$out/tests.log"
    echo "deb-root.sh: display-less tests failed; log: $out/tests.log" >&2
    exit 1
  fi
}

case $what in
  i386 | arm64)
    # The programs the test scripts start themselves (not through CTest's emulator) run through
    # the kernel's binfmt_misc, handed to the root's emulator.
    [ -e /proc/sys/fs/binfmt_misc/register ] ||
      mount -t binfmt_misc none /proc/sys/fs/binfmt_misc
    if [ ! -e "/proc/sys/fs/binfmt_misc/qemu-$qemu_cpu" ]; then
      # The emulator's own description of the programs it runs (magic and mask); Debian ships
      # none for i386 on amd64, whose processors run i386 programs themselves (not this
      # machine's kernel): qemu's own values. Registered from here, the root's /proc having no
      # binfmt_misc; the F flag opens the root's emulator now, so that it serves any process.
      desc="$r/usr/share/binfmts/qemu-$qemu_cpu"
      if [ -f "$desc" ]; then
        magic=$(sed -n 's/^magic //p' "$desc") mask=$(sed -n 's/^mask //p' "$desc")
      elif [ "$qemu_cpu" = i386 ]; then
        magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
        mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
      else
        echo "deb-root.sh: no binfmt description of qemu-$qemu_cpu" >&2
        exit 1
      fi
      printf '%s' ":qemu-$qemu_cpu:M::$magic:$mask:$r/usr/bin/qemu-$qemu_cpu-static:F" \
        >/proc/sys/fs/binfmt_misc/register
      binfmt=qemu-$qemu_cpu
    fi
    run_nodisplay "$r" ;;
  amd64)
    # --- autopkgtest on the built package, in a fresh root without the build dependencies:
    # its "null" server runs the tests in the root it is started in, installing what
    # debian/tests/control asks for from the mirror.
    test_tarball=$(make_root "autopkgtest-amd64" amd64 apt autopkgtest)
    unpack "$test_tarball"
    rt=$r
    copy_source "$rt"
    cp "$out"/fractions_"${version}"_amd64.deb "$rt/build/"
    log "autopkgtest (null server in a fresh root)"
    # The root's package lists were left out of its tarball: the tests' dependencies are
    # installed from the mirror's current ones.
    t0=$(date +%s)
    rc=0
    nice -n 19 chroot "$rt" env -i HOME=/root LC_ALL=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin \
      autopkgtest --output-dir /build/autopkgtest-out --setup-commands="apt-get update -qq" \
      "/build/fractions_${version}_amd64.deb" "/build/fractions-$version/" -- null \
      >"$out/autopkgtest.log" 2>&1 || rc=$?
    cp -r "$rt/build/autopkgtest-out" "$out/" 2>/dev/null || true
    grep -A30 -E '^@@@@@@@@@@@@@@@@@@@@ summary' "$out/autopkgtest.log" ||
      tail -n 40 "$out/autopkgtest.log"
    # 0: all passed; 2: some skipped, none failed.
    if [ "$rc" != 0 ] && [ "$rc" != 2 ]; then
      echo "deb-root.sh: autopkgtest failed (exit $rc); log: $out/autopkgtest.log" >&2
      exit 1
    fi
    log "autopkgtest passed in $(($(date +%s) - t0)) s"
    ;;
esac
log "deb-root.sh $what: done in $(($(date +%s) - start)) s; results in $out"
