#!/bin/sh
# Times extracting a 20 MB archive made with "arj a -m1" by the installer's reader
# against "arj x" of the same archive (not part of the CMake build). Needs Debian's arj.
#   bench/arj_bench.sh [megabytes]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BENCH_BUILD_DIR:-"$root/build-bench"}
mb=${1:-20}
mkdir -p "$out"
g++ -std=c++20 -O2 -Wall -Wextra -I"$root" "$root/bench/arj_bench.cpp" \
    "$root/install/arjread.cpp" "$root/install/arjdecode.cpp" "$root"/platform/*.cpp \
    -o "$out/arj_bench"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/ours" "$work/theirs"
# Half text-like (compresses well), half binary from the system (compresses less).
(cd "$work/src" &&
    yes "the file base keeps its descriptions in FILES.BBS, line by line" |
        head -c $((mb * 512 * 1024)) >text.dat &&
    cat /usr/bin/* 2>/dev/null | head -c $((mb * 512 * 1024)) >binary.dat &&
    arj a -y -2d -m1 "$work/bench.arj" text.dat binary.dat >/dev/null)

ours=$("$out/arj_bench" "$work/bench.arj" "$work/ours")
start=$(date +%s.%N)
(cd "$work/theirs" && arj x -y "$work/bench.arj" >/dev/null)
end=$(date +%s.%N)
theirs=$(echo "$end - $start" | bc -l)
cmp "$work/src/text.dat" "$work/ours/text.dat"
cmp "$work/src/binary.dat" "$work/ours/binary.dat"
printf 'archive %s bytes; unpack_archive %.3f s, arj x %.3f s, ratio %.2f\n' \
    "$(stat -c %s "$work/bench.arj")" "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)"
