#!/usr/bin/env bash
# Exact-size growth over sizes: runs bench/growth_bench.cpp (tCString +=
# beside std::string and beside its floor, a bare loop of exact-size
# reallocs; tCString2 appends and tCFile::ReadLines beside std::vector and
# std::getline; 1 Ki to 4 Mi elements) in a Release build and in a build
# under AddressSanitizer on Linux, and in the Windows build (the preset
# bench-mingw-x86_64, mingw-w64 x86_64 and msvcrt.dll's heap) under 64-bit
# Wine, and draws time per element against size on log scales, library
# beside peer, one row per platform, into a PNG (CSV data in
# build/growth-plot/).
#
#   scripts/growth.sh [OUTPUT.png]     (default build/growth-plot/growth.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/growth-plot/growth.png}"
scripts/deps.sh plot bench-windows

build_and_run() {  # <build dir> <sanitize ON|OFF> <csv> <benchmark filter>
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=Release -DTAVO_SANITIZE="$2" -DTAVO_BUILD_TESTS=OFF \
    -DTAVO_BUILD_BENCH=ON -DTAVO_BUILD_EXAMPLES=OFF -DTAVO_LIB_DIR="$PWD/$1/lib" >/dev/null
  cmake --build "$1" -j"$(nproc)" --target growth_bench >/dev/null
  ASAN_OPTIONS=detect_leaks=0 "$1/bench/growth_bench" --benchmark_format=csv \
    --benchmark_min_time=0.05 --benchmark_filter="$4" 2>/dev/null >"$3"
}

mkdir -p build/growth-plot
build_and_run build/growth OFF build/growth-plot/glibc.csv .
# The sanitizer's realloc always moves the block, so exact-size growth is
# quadratic there: its series stop at 64 Ki elements.
build_and_run build/growth-asan ON build/growth-plot/asan.csv '/(1024|4096|16384|65536)$'
# Windows: the benchmark build of the 64-bit DLL (scripts/bench_windows.sh
# makes what it needs), growth_bench under 64-bit Wine in the build's prefix.
scripts/bench_deps_win.sh >/dev/null
scripts/mariadb_win.sh x86_64 "$PWD/build/deps/win/mariadb-x86_64" >/dev/null
cmake --preset bench-mingw-x86_64 >/dev/null
cmake --build --preset bench-mingw-x86_64 -j"$(nproc)" --target growth_bench >/dev/null
(
  . scripts/wine_lib.sh
  wine64_runnable_or_fail
  wine_start "$PWD/build/bench-mingw-x86_64/wineprefix" 64
  # (Wine's console turns line ends into CR LF.)
  "$tavo_wine64" build/bench-mingw-x86_64/lib/growth_bench.exe --benchmark_format=csv \
    --benchmark_min_time=0.05 2>/dev/null | tr -d '\r' >build/growth-plot/wine64.csv
)

# One data file per series: elements, nanoseconds per element.
for kind in glibc asan wine64; do
  awk -F, -v dir=build/growth-plot -v kind="$kind" 'NR > 1 && $1 ~ /BM_Growth/ {
      gsub(/"/, "", $1); split($1, part, "/"); name = substr(part[1], 10);
      ns = $4; unit = $5; gsub(/"/, "", unit);
      if (unit == "us") ns *= 1000; else if (unit == "ms") ns *= 1000000; else if (unit == "s") ns *= 1e9;
      printf "%d %.6g\n", part[2], ns / part[2] > (dir "/" kind "_" name ".dat") }' "build/growth-plot/$kind.csv"
done

gnuplot <<PLOT
set terminal pngcairo size 1400,1300 font ",10" noenhanced
set output "$out"
set logscale xy
set xlabel "elements"
set ylabel "ns per element"
set key top left
set grid
set multiplot layout 3,3 title "Exact-size growth: library (solid) beside peer (dashed); Linux glibc, Linux AddressSanitizer, Windows (mingw-w64, msvcrt.dll) under 64-bit Wine"
do for [kind in "glibc asan wine64"] {
  set title kind.": tCString += char"
  plot "build/growth-plot/".kind."_tCStringAppendChar.dat" w lp lw 2 t "tCString +=", \
       "build/growth-plot/".kind."_ExactReallocAppendChar.dat" w lp dt 3 t "realloc floor", \
       "build/growth-plot/".kind."_StdStringPushBack.dat" w lp dt 2 t "std::string"
  set title kind.": tCString2 += (a string)"
  plot "build/growth-plot/".kind."_tCString2Append.dat" w lp lw 2 t "tCString2 +=", \
       "build/growth-plot/".kind."_ExactReallocSlots.dat" w lp dt 3 t "realloc floor (slots)", \
       "build/growth-plot/".kind."_StdVectorPushBack.dat" w lp dt 2 t "std::vector"
  set title kind.": tCFile::ReadLines"
  plot "build/growth-plot/".kind."_tCFileReadLines.dat" w lp lw 2 t "ReadLines", \
       "build/growth-plot/".kind."_StdGetline.dat" w lp dt 2 t "getline"
}
unset multiplot
PLOT
echo "wrote $out (data in build/growth-plot/)"
