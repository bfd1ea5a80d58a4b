#!/usr/bin/env bash
# Checks the Debian packaging (debian/, scripts/package.sh):
#   - refusals, in scratch clones: a tree with uncommitted changes, and a
#     changelog whose version is not the project's (the message names both);
#   - the build: dpkg-buildpackage makes the source package and the binary
#     packages with the test suite run inside it (dh_auto_test), and
#     dpkg-gensymbols checks the exports against debian/libtavo2.symbols;
#   - lintian: no error and no warning on the source package, the binary
#     packages and the .changes (overrides, if ever, carry their reason);
#   - the symbols: the file and the ABI baseline agree
#     (scripts/symbols.sh check); a symbol the file lists and the library
#     lacks (an export removed) fails dpkg-gensymbols, naming it, and one
#     the library has and the file lacks (an export added) is reported;
#   - the packages install with dpkg -i into a scratch root whose package
#     database is a copy of this machine's, so that their dependencies are
#     checked against what is really installed, and a consumer builds and
#     runs against them through find_package(tavo) and through pkg-config,
#     also with nothing but tavo.pc visible to pkg-config;
#   - reproducible: a second build, in another folder and without the
#     tests, gives byte-identical .deb files (dpkg-buildpackage takes
#     SOURCE_DATE_EPOCH from the changelog);
#   - the autopkgtests (debian/tests) pass in a fresh Debian 12 root
#     (tests/package/autopkgtest.sh).
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root_dir"
work=$(mktemp -d /tmp/tavo_pkg.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_packages: $*" >&2; exit 1; }
version=$(dpkg-parsechangelog -l debian/changelog -SVersion)

# ---- Refusals, in scratch clones -------------------------------------------
git clone -q "$root_dir" "$work/clone"
echo "scratch" >"$work/clone/uncommitted.txt"
if "$work/clone/scripts/package.sh" --nocheck --out "$work/clone-out" >"$work/dirty.out" 2>&1; then
  fail "a dirty tree was packaged"
fi
grep -q "refusing to package a tree with uncommitted changes" "$work/dirty.out" ||
  { cat "$work/dirty.out" >&2; fail "no clear refusal of a dirty tree"; }
rm "$work/clone/uncommitted.txt"
sed -i 's/^project(tavo VERSION [0-9.]*/project(tavo VERSION 9.9.9/' "$work/clone/CMakeLists.txt"
if "$work/clone/scripts/package.sh" --allow-dirty --nocheck --out "$work/clone-out" >"$work/version.out" 2>&1; then
  fail "a changelog at another version than the project's was packaged"
fi
grep -qF "debian/changelog has version $version, the project (CMakeLists.txt) 9.9.9" "$work/version.out" ||
  { cat "$work/version.out" >&2; fail "no message naming both versions"; }
rm -rf "$work/clone" "$work/clone-out"

# ---- The build, with the tests ---------------------------------------------
dirty=()
[ -z "$(git status --porcelain)" ] || dirty=(--allow-dirty)
listed=$(scripts/package.sh "${dirty[@]}") || fail "scripts/package.sh failed"
mapfile -t built <<<"$listed"
debs=("${built[@]:0:3}")
changes=${built[4]}
echo "packages: ${built[*]}"
grep -q "tests passed" build/pkg/build.log || fail "the build log shows no test run"

lintian --fail-on error,warning --tag-display-limit 0 "$changes" >"$work/lintian.out" 2>&1 ||
  { cat "$work/lintian.out" >&2; fail "lintian reports errors or warnings"; }

# ---- The symbols -----------------------------------------------------------
scripts/symbols.sh check
lib=$(find "build/pkg/libtavo-$version/debian/libtavo2" -name 'libtavo.so.2.*' -type f | head -n1)
[ -n "$lib" ] || fail "no built library in build/pkg"
gensymbols() {  # SYMBOLS_FILE: dpkg-gensymbols on the built library against it
  (cd "build/pkg/libtavo-$version" && dpkg-gensymbols -plibtavo2 -v"$version" -c1 -e"$root_dir/$lib" -I"$1" -O"$work/out.symbols")
}
removed="$work/removed.symbols"
cp debian/libtavo2.symbols "$removed"
# As if released with the others (a symbol first seen in the version being
# built and gone before its release is no loss to dpkg-gensymbols).
released=$(awk 'NR == 3 { print $NF }' debian/libtavo2.symbols)
echo " (c++)\"tavo_removed_export(char const*)@Base\" $released" >>"$removed"
if gensymbols "$removed" >"$work/removed.out" 2>&1; then fail "a removed export passed dpkg-gensymbols"; fi
grep -q 'tavo_removed_export(char const\*)' "$work/removed.out" ||
  { cat "$work/removed.out" >&2; fail "the failure does not name the removed export"; }
added="$work/added.symbols"
grep -v '"strreverse(char\*)@Base"' debian/libtavo2.symbols >"$added"
gensymbols "$added" >"$work/added.out" 2>&1 || { cat "$work/added.out" >&2; fail "an added export failed"; }
grep -q '^+.*strreverse' "$work/added.out" ||
  { cat "$work/added.out" >&2; fail "an added export was not reported"; }

# ---- Install into a scratch root, build consumers --------------------------
r="$work/root"
mkdir -p "$r/var/lib/dpkg/info" "$r/var/lib/dpkg/updates" "$r/var/lib/dpkg/triggers"
cp /var/lib/dpkg/status "$r/var/lib/dpkg/status"
: >"$r/var/lib/dpkg/available"
force=(--force-script-chrootless)
if [ "$(id -u)" -ne 0 ]; then force+=(--force-not-root); fi
dpkg --root="$r" "${force[@]}" -i "${debs[@]}" >"$work/dpkg.out" 2>&1 ||
  { cat "$work/dpkg.out" >&2; fail "dpkg -i failed"; }
dpkg --root="$r" -s libtavo2 libtavo-dev | grep -q '^Status: install ok installed'

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir="$r/usr/lib/$multiarch"
test -L "$libdir/libtavo.so" && test -f "$r/usr/include/tavo/common/common.h"

consumer="$root_dir/tests/install/consumer"
cmake -S "$consumer" -B "$work/build" -DCMAKE_PREFIX_PATH="$r/usr" >/dev/null
cmake --build "$work/build" >/dev/null
LD_LIBRARY_PATH="$libdir" "$work/build/consumer"
# shellcheck disable=SC2046
c++ -std=c++17 -o "$work/consumer_pc" "$consumer/main.cpp" \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs tavo)
LD_LIBRARY_PATH="$libdir" "$work/consumer_pc"
# On a machine without libmariadb-dev: pkg-config sees only the package's
# own tavo.pc.
# shellcheck disable=SC2046
c++ -std=c++17 -o "$work/consumer_alone" "$consumer/main.cpp" \
  $(PKG_CONFIG_LIBDIR="$libdir/pkgconfig" pkg-config --cflags --libs tavo)
LD_LIBRARY_PATH="$libdir" "$work/consumer_alone"

# ---- Reproducible ----------------------------------------------------------
mkdir "$work/first"
cp "${debs[@]}" "$work/first/"
listed=$(scripts/package.sh "${dirty[@]}" --nocheck --out build/pkg-again) || fail "the second build failed"
mapfile -t again <<<"$listed"
for deb in "${again[@]:0:3}"; do
  cmp -s "$deb" "$work/first/$(basename "$deb")" ||
    fail "$(basename "$deb") differs between two builds of the same commit (diffoscope tells how)"
done
echo "packages: two builds gave byte-identical .deb files"
rm -rf build/pkg-again

# ---- The autopkgtests ------------------------------------------------------
tests/package/autopkgtest.sh build/pkg
echo "packages: ok"
