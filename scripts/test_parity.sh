#!/usr/bin/env bash
# Every test of the Linux suite runs on Windows too, or is listed with its
# reason in tests/windows/not_applicable.txt.  Compares the GoogleTest
# programs of a Linux build and of the 64-bit mingw-w64 build after both
# have run their tests:
#
#   scripts/test_parity.sh [LINUX_BUILD [WINDOWS_BUILD]]
#       default: build/default and build/mingw-x86_64
#
# How it finds them:
#   - the tests each build has: every test program (one per
#     tests/*_test.cpp: LINUX_BUILD/tests/NAME, WINDOWS_BUILD/lib/NAME.exe)
#     asked with --gtest_list_tests, the Windows ones under 64-bit Wine in
#     the build's own prefix (WINDOWS_BUILD/wineprefix, scripts/wine_lib.sh);
#   - the tests each run skipped: the last ctest run of each build
#     (BUILD/Testing/Temporary/LastTest.log), whose output of each test holds
#     GoogleTest's "[  SKIPPED ] Suite.Test" line for a skipped test; the
#     Windows run must have run every test its programs list (so run
#     `ctest --preset mingw-x86_64` in full first; scripts/test.sh does).
#
# It fails on a Linux test that is missing from the Windows programs, or
# that skipped in the Windows run, without an entry in the list; on an entry
# whose reason is not one of the closed set (fork, signal, posix-file,
# wine); on an entry for Wine that is not built for Windows (a test that
# Wine alone cannot run is skipped at run time, so that it runs on real
# Windows); and on a stale entry: a test that no longer exists on Linux, or
# that ran (and did not skip) on Windows.  It prints the counts.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C  # one order for sort and comm
linux=${1:-build/default}
windows=${2:-build/mingw-x86_64}
list=tests/windows/not_applicable.txt
. scripts/wine_lib.sh
work=$(mktemp -d /tmp/tavo_parity.XXXXXX)
tavo_at_exit "rm -rf '$work'"

fail=0
problem() {
  echo "parity: $*" >&2
  fail=1
}

# Full test names (Suite.Test) of a program's --gtest_list_tests output on
# standard input; parameter comments and carriage returns dropped.
full_names() {
  tr -d '\r' | awk '
    /^[^ ]/ { suite = $1; next }
    /^  [^ ]/ { print suite $1 }'
}

# The tests of the last ctest run of build $1 that printed GoogleTest's
# skip line, and the tests that run ran at all.
skipped_in_run() {
  tr -d '\r' <"$1/Testing/Temporary/LastTest.log" | sed -n 's/^\[  SKIPPED \] \([^ ]*\.[^ ]*\).*/\1/p' | sort -u
}
ran_in_run() {
  tr -d '\r' <"$1/Testing/Temporary/LastTest.log" | sed -n 's/^[0-9]*\/[0-9]* Test: //p' | sort -u
}

for b in "$linux" "$windows"; do
  if [ ! -f "$b/Testing/Temporary/LastTest.log" ]; then
    echo "parity: $b has no ctest run (run its test preset first)" >&2
    exit 1
  fi
done

programs=()
for src in tests/*_test.cpp; do programs+=("$(basename "$src" .cpp)"); done

# The Linux programs' tests.
: >"$work/linux"
for p in "${programs[@]}"; do
  "$linux/tests/$p" --gtest_list_tests | full_names >>"$work/linux" ||
    problem "$linux/tests/$p does not list its tests"
done
sort -u -o "$work/linux" "$work/linux"

# The Windows programs' tests, under 64-bit Wine.
wine64_runnable_or_fail
case $windows in
  /*) wine_start "$windows/wineprefix" 64 ;;
  *) wine_start "$PWD/$windows/wineprefix" 64 ;;
esac
: >"$work/windows"
for p in "${programs[@]}"; do
  "$tavo_wine64" "$windows/lib/$p.exe" --gtest_list_tests </dev/null | full_names >>"$work/windows" ||
    problem "$windows/lib/$p.exe does not list its tests"
done
sort -u -o "$work/windows" "$work/windows"

skipped_in_run "$windows" >"$work/win_skipped"
skipped_in_run "$linux" >"$work/linux_skipped"
ran_in_run "$windows" >"$work/win_ran"
not_run=$(comm -23 "$work/windows" "$work/win_ran" | head -5)
if [ -n "$not_run" ]; then
  echo "parity: the last ctest run of $windows did not run every test (run ctest --preset mingw-x86_64 in" \
    "full first); e.g.:" $not_run >&2
  exit 1
fi

# The list: "Suite.Test | reason | what the platform does", # comments.
sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$list" >"$work/entries"
declare -A reason=()
trim() { sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' <<<"$1"; }
while IFS='|' read -r name kind why; do
  name=$(trim "$name")
  kind=$(trim "$kind")
  why=$(trim "$why")
  case $kind in
    fork | signal | posix-file | wine) ;;
    *) problem "$list: $name: '$kind' is not a reason a test may be left out for (fork, signal, posix-file, wine)" ;;
  esac
  [ -n "$why" ] || problem "$list: $name: no explanation"
  [ -z "${reason[$name]:-}" ] || problem "$list: $name is listed twice"
  reason[$name]=$kind
done <"$work/entries"

# Every Linux test: on Windows and not skipped there, or listed.
absent=0 skipped=0
while read -r t; do
  if ! grep -qxF "$t" "$work/windows"; then
    absent=$((absent + 1))
    [ -n "${reason[$t]:-}" ] || problem "$t is not built for Windows and not listed in $list"
    [ "${reason[$t]:-}" != wine ] ||
      problem "$t is listed for Wine's sake but not built for Windows (skip it at run time under Wine)"
  elif grep -qxF "$t" "$work/win_skipped"; then
    skipped=$((skipped + 1))
    [ -n "${reason[$t]:-}" ] || problem "$t skipped in the Windows run and is not listed in $list"
  fi
done <"$work/linux"

# Every entry: still a Linux test, still left out on Windows.
for t in "${!reason[@]}"; do
  if ! grep -qxF "$t" "$work/linux"; then
    problem "stale entry in $list: $t is no test of the Linux suite"
  elif grep -qxF "$t" "$work/windows" && ! grep -qxF "$t" "$work/win_skipped"; then
    problem "stale entry in $list: $t ran on Windows"
  fi
done

echo "parity: $(wc -l <"$work/linux") tests on Linux ($(wc -l <"$work/linux_skipped") skipped in its run)," \
  "$(wc -l <"$work/windows") on Windows ($(wc -l <"$work/win_skipped") skipped in its run);" \
  "${#reason[@]} listed as not applicable to Windows ($absent not built there, $skipped skipped)"
if [ "$fail" -ne 0 ]; then
  echo "parity: FAILED" >&2
  exit 1
fi
