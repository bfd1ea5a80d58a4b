#!/usr/bin/env bash
# Builds libtavo's Debian source package and its binary packages (libtavo2,
# libtavo-dev and the debug symbols) with dpkg-buildpackage, from debian/.
#
#   scripts/package.sh [--allow-dirty] [--nocheck] [--out DIR]
#
# The committed tree is exported into DIR/libtavo-VERSION (default DIR:
# build/pkg) and built there, because dpkg-buildpackage writes its results
# beside the source folder: they land in DIR, inside the checkout.  The
# test suite runs inside the build (dh_auto_test) unless --nocheck
# (DEB_BUILD_OPTIONS=nocheck).
#
# A tree with uncommitted changes is refused, so that a package always
# stands for a commit; --allow-dirty exports the working tree's files as
# they are instead, for a local test build.  Prints the paths of the
# binary packages, then of the .dsc and the .changes.
set -euo pipefail
cd "$(dirname "$0")/.."
allow_dirty=0
nocheck=0
out=build/pkg
while [ $# -gt 0 ]; do
  case "$1" in
    --allow-dirty) allow_dirty=1 ;;
    --nocheck) nocheck=1 ;;
    --out) out=${2:?--out needs a folder}; shift ;;
    *) echo "usage: $0 [--allow-dirty] [--nocheck] [--out DIR]" >&2; exit 2 ;;
  esac
  shift
done
scripts/deps.sh package

git rev-parse --git-dir >/dev/null 2>&1 || { echo "package: $PWD is not a git checkout" >&2; exit 1; }
changes=$(git status --porcelain --untracked-files=normal)
if [ -n "$changes" ] && [ $allow_dirty -eq 0 ]; then
  echo "package: refusing to package a tree with uncommitted changes:" >&2
  echo "$changes" | sed 's/^/  /' >&2
  echo "package: commit or stash them (or pass --allow-dirty for a local test build)" >&2
  exit 1
fi

version=$(dpkg-parsechangelog -l debian/changelog -SVersion)
src="$out/libtavo-$version"
rm -rf "$out"
mkdir -p "$out"
if [ $allow_dirty -eq 0 ]; then
  git archive --format=tar --prefix="libtavo-$version/" HEAD | tar -x -C "$out"
else
  mkdir "$src"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -x -C "$src"
fi

options="parallel=$(nproc)"
[ $nocheck -eq 0 ] || options="$options nocheck"
(cd "$src" && DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1 || {
  tail -n 60 "$out/build.log" >&2
  echo "package: dpkg-buildpackage failed (the whole log: $out/build.log)" >&2
  exit 1
}
shopt -s nullglob
debs=("$out"/*.deb)
if [ ${#debs[@]} -ne 3 ]; then
  echo "package: expected three packages in $out, found: ${debs[*]}" >&2
  exit 1
fi
printf '%s\n' "${debs[@]}" "$out/libtavo_$version.dsc" "$out"/libtavo_"${version}"_*.changes
