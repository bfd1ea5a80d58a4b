#!/usr/bin/env bash
# The benchmarks of the 64-bit Windows DLL: every program of bench/ built
# with mingw-w64 in release mode (the preset bench-mingw-x86_64, in
# build/bench-mingw-x86_64/) and run under 64-bit Wine through ctest, one
# program at a time, each library call beside its peer in the same program,
# as scripts/bench.sh does on Linux.  Installs what it needs first
# (scripts/deps.sh bench-windows; Google Benchmark's and inih's sources
# through scripts/bench_deps_win.sh; MariaDB Connector/C through
# scripts/mariadb_win.sh x86_64).  The database benchmark talks to the
# native throwaway MariaDB on 127.0.0.1 over TCP, which ctest starts and
# stops (the tavo_db fixture).  Google Benchmark's flags come from the
# environment, e.g.
#   BENCHMARK_FILTER=Sort scripts/bench_windows.sh
#   scripts/bench_windows.sh --build-only     (builds, runs nothing)
# Other arguments go to ctest (e.g. -R log_bench for one program).
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
if [ "${1:-}" = --build-only ]; then
  build_only=1
  shift
fi
scripts/deps.sh bench-windows test
scripts/bench_deps_win.sh
scripts/mariadb_win.sh x86_64 "$PWD/build/deps/win/mariadb-x86_64"
cmake --preset bench-mingw-x86_64 >/dev/null
cmake --build --preset bench-mingw-x86_64 -j2
if [ "$build_only" -eq 1 ]; then
  echo "built the Windows benchmarks (build/bench-mingw-x86_64/lib/*_bench.exe); none was run"
  exit 0
fi
. scripts/wine_lib.sh
wine64_runnable_or_fail
# (The test preset names the same prefix; wine_start keeps its server warm.)
wine_start "$PWD/build/bench-mingw-x86_64/wineprefix" 64
ctest --preset bench-mingw-x86_64 "$@"
