#!/usr/bin/env bash
# The fault-injection runs of the 64-bit Windows DLL under 64-bit Wine: a
# test-only tavo.dll (the preset fault-mingw-x86_64, build/fault-mingw-x86_64/)
# whose platform layer reaches the system through the counted stand-ins of
# tests/fault/win32/fault_seam.h, and whose portable code's calls into the C
# runtime and Connector/C go through tests/fault/win32/crt_wrappers.cpp;
# then every scenario of tests/fault/fault_run.cpp, each run once to count
# its calls and once per call with that call failed, each run a Windows
# process of its own bounded in time, checked for a crash, a hang, a wrong
# result, a handle, socket, search or stream left open, and a heap block
# leaked.  Prints, per scenario, the calls failed and how many held, by kind
# of call, and which stand-ins no run failed.
#
# First it checks that the stand-ins are exactly the calls the Windows
# platform layer makes (scripts/check_fault_seam.sh).  Installs what it
# needs first (scripts/deps.sh test windows; Connector/C for x86_64).  The
# database scenario talks to the throwaway MariaDB server that ctest starts
# (or the one TAVO_DB_INI names) over TCP.
#
#   scripts/fault_windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test windows
scripts/mariadb_win.sh x86_64 "$PWD/build/deps/win/mariadb-x86_64"

# The seam's list against the calls of a shipped build's platform layer.
cmake --preset mingw-x86_64 >/dev/null
scripts/check_fault_seam.sh build/mingw-x86_64

preset=fault-mingw-x86_64
build="$PWD/build/$preset"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"

. scripts/wine_lib.sh
wine64_runnable_or_fail
wine_start "$build/wineprefix" 64
log="$build/fault-runs.log"
status=0
ctest --preset "$preset" -j"$(nproc)" -V >"$log" 2>&1 || status=$?
grep -E '^[0-9]+: [a-z]+ +[0-9]+ calls|FAULT call|WRONG|its run without|with .* failed:|tests passed|tests failed|Failed|Passed' "$log" |
  sed -E 's/^[0-9]+: //'
# Every wrapped call has been failed at least once by some run: the
# stand-ins of the platform layer and the link's wrappers of the portable
# code (all but the heap's books, which are kept, not failed).
failed_kinds=$(sed -nE 's/^[0-9]+: [a-z]+ +[0-9]+ calls failed one at a time, [0-9]+ held  \[(.*)\]$/\1/p' "$log" |
  tr ',' '\n' | awk 'NF {print $1}' | sort -u)
runs=$(sed -nE 's/^[0-9]+: [a-z]+ +([0-9]+) calls failed one at a time.*/\1/p' "$log" | awk '{n += $1} END {print n + 0}')
wrapped=$({
  sed -nE 's/^TAVO_SEAM(_OPEN|_RELEASE)?\(([A-Za-z0-9_]+).*/\2/p' tests/fault/win32/fault_seam.h
  sed -nE 's/^TAVO_WRAP(_DB)?\([^,]+, *([A-Za-z0-9_]+).*/\2/p; s/^TAVO_WRAP_RESULT\(([a-z_]+)\).*/\1/p' \
    tests/fault/win32/crt_wrappers.cpp
  sed -nE 's/.* __wrap_([A-Za-z0-9_]+)\(.*/\1/p' tests/fault/win32/crt_wrappers.cpp |
    grep -vxE 'malloc|calloc|realloc|free'
} | sort -u)
never=$(comm -23 <(echo "$wrapped") <(echo "$failed_kinds"))
if [ -n "$never" ]; then
  echo "wrapped calls that no run failed (a scenario must reach them):" $never >&2
  status=1
fi
echo "Windows fault runs: $runs calls failed one at a time, every one of the $(echo "$wrapped" | wc -l) wrapped calls at least once (log: $log)"
exit "$status"
