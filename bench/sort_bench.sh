#!/bin/sh
# Builds and runs the disk sort benchmark (not part of the CMake build).
#   bench/sort_bench.sh [count] [--direct]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BENCH_BUILD_DIR:-"$root/build-bench"}
mkdir -p "$out"
g++ -std=c++20 -O2 -Wall -Wextra -I"$root" -I"$root/source" \
    "$root/bench/sort_bench.cpp" "$root/source/filebase/sort.cpp" "$root/platform/doserr.cpp" \
    -o "$out/sort_bench"
exec "$out/sort_bench" "$@"
