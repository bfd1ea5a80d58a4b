#!/usr/bin/env bash
# The sources the Windows benchmarks are built with, from Debian's own
# source packages: Google Benchmark (`benchmark`) and inih (`libinih`, the
# INI benchmark's peer).  Debian ships neither for Windows, so the
# benchmark build (the preset bench-mingw-x86_64, bench/CMakeLists.txt)
# compiles them with the same cross compiler, the way the test build
# compiles GoogleTest from /usr/src/googletest.
#
#   scripts/bench_deps_win.sh
#
# Result (each unpacked with dpkg-source, Debian's patches applied):
#   build/deps/win/benchmark/    Google Benchmark's source tree
#   build/deps/win/libinih/      inih's source tree (ini.c, ini.h)
# The downloaded packages stay in build/deps/win/src/.  A second run with
# the same versions does nothing.
#
# A source package apt cannot download (a mirror that does not serve it)
# is reported and left out: without inih's source the INI benchmark runs
# beside its other peer only (bench/ini_bench.cpp); without Google
# Benchmark's the script fails.  Needs root once: scripts/deps.sh
# bench-windows installs the cross compilers and gives apt a deb-src entry.
set -euo pipefail
say() { echo "bench_deps_win.sh: $*"; }
die() { echo "bench_deps_win.sh: error: $*" >&2; exit 1; }

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps/win"
cache="$deps/src"
"$root/scripts/deps.sh" bench-windows || die "scripts/deps.sh bench-windows failed"
mkdir -p "$cache"

# fetch PACKAGE DIR: unpacks the newest version apt knows into DIR (the
# version in DIR/.tavo-source); false when it cannot be downloaded.
fetch() {
  local package=$1 dir=$2 version dsc work
  version=$(apt-cache showsrc --only-source "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -rVu | head -n 1)
  [ -n "$version" ] || { say "apt knows no source package $package"; return 1; }
  if [ "$(cat "$dir/.tavo-source" 2>/dev/null)" = "$package $version" ]; then
    say "up to date: $dir ($package $version)"
    return 0
  fi
  if ! (cd "$cache" && apt-get source --download-only --only-source "$package=$version") \
    >"$cache/$package.log" 2>&1; then
    say "cannot download the source package $package $version: $(grep -m1 '^E:' "$cache/$package.log" || true)"
    return 1
  fi
  dsc="$cache/${package}_${version#*:}.dsc"
  [ -f "$dsc" ] || die "$dsc missing after the download"
  work=$(mktemp -d "$deps/$package.XXXXXX")
  # (apt checked the files against the signed lists; dpkg-source need not
  # know the uploader's key.)
  dpkg-source --no-check -x "$dsc" "$work/src" >"$cache/$package.log" 2>&1 \
    || { rm -rf "$work"; die "unpacking $dsc failed (see $cache/$package.log)"; }
  echo "$package $version" >"$work/src/.tavo-source"
  rm -rf "$dir"
  mv "$work/src" "$dir"
  rm -rf "$work"  # (dpkg-source leaves a copy of the upstream tarball beside the tree)
  say "unpacked $package $version into $dir"
}

fetch benchmark "$deps/benchmark" || die "Google Benchmark's source is needed to build the Windows benchmarks"
[ -f "$deps/benchmark/CMakeLists.txt" ] || die "$deps/benchmark has no CMakeLists.txt"
if ! fetch libinih "$deps/libinih"; then
  say "the INI benchmark is built without inih (its peer is then the plain reader in bench/ini_bench.cpp)"
fi
