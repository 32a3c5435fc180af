#!/usr/bin/env bash
# Times a full update run (-A1) of kavrin on a synthetic QuickBBS board of N areas
# with M files each, against the floor: reading every area file and listing and
# stat-ing every file. Prints both times, their ratio and kavrin's peak memory.
# Then the same board with an old files list of L lines (the board's files and others):
# the run's extra time for reading the list, the lookups and the rebuild, against
# "LC_ALL=C sort" of the same list file.
#   bench/board_bench.sh [areas] [files-per-area] [old-list-lines]
set -euo pipefail
cd "$(dirname "$0")/.."
areas=${1:-200}
files=${2:-500}
list_lines=${3:-1000000}

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKAVRIN_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc 2>/dev/null || echo 2)" --target kavrin >/dev/null

work=$(mktemp -d /tmp/kavrin-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
board="$work/board"
mkdir -p "$board/home" "$board/tmp" "$board/files"

# The area list, the area files and the files on disk.
: > "$board/flsearch.ctl"
for ((a = 1; a <= areas; a++)); do
    dir="$board/files/area$a"
    mkdir -p "$dir"
    printf '%s 10 Area_%d\n' "$dir" "$a" >> "$board/flsearch.ctl"
    (
        cd "$dir"
        for ((f = 1; f <= files; f++)); do
            printf 'FILE%04d.ZIP  Description of file %d in area %d, a tool of some kind\n' \
                "$f" "$f" "$a"
        done > files.bbs
        # Files on disk with lower-case names, as uploads on Linux would be.
        seq -f 'file%04g.zip' 1 "$files" | xargs touch
    )
done
cat > "$board/home/kavrin.cfg" <<CFG
[SYSTEM]
BBSTYPE QBBS
AREALISTPATH $board/
LOGLEVEL NORMAL
TEXTWINDOW NO
[MAINTENANCE]
UPDATEAREAFILE YES
BACKUPAREAFILE NO
CFG

floor() {
    cat "$board"/files/*/files.bbs > /dev/null
    find "$board/files" -type f -printf '%s %T@\n' > /dev/null
}
# Warm the caches once, then time each side.
floor
start=$(date +%s.%N); floor; end=$(date +%s.%N)
floor_s=$(echo "$end - $start" | bc -l)

run() {
    (cd "$board" && KAVRIN="$board/home" TMP="$board/tmp" TZ=UTC \
        /usr/bin/time -f '%M' -o "$work/mem" "$OLDPWD/build-bench/kavrin" -A1 -S > /dev/null) || true
}
run
# Every area file is newer than the last run only once; the timed run rewrites them
# all by touching them first, as a board with fresh uploads would be.
sleep 1
touch "$board"/files/*/files.bbs
sleep 1
touch "$work/marker"
start=$(date +%s.%N); run; end=$(date +%s.%N)
rewritten=$(find "$board/files" -name files.bbs -newer "$work/marker" | wc -l)
run_s=$(echo "$end - $start" | bc -l)

printf 'board: %d areas x %d files\n' "$areas" "$files"
printf 'floor (read area files, stat files): %.3f s\n' "$floor_s"
printf 'kavrin -A1:                          %.3f s\n' "$run_s"
printf 'ratio:                               %.2f\n' "$(echo "$run_s / $floor_s" | bc -l)"
printf 'area files rewritten:                %d of %d\n' "$rewritten" "$areas"
printf 'peak memory:                         %d KB\n' "$(tail -n 1 "$work/mem")"

# The old files list: every file of the board, then other names up to L lines, in no
# particular order.
list="$board/home/kavrin.old"
{
    for ((a = 1; a <= areas; a++)); do
        seq -f "FILE%04g     ZIP  $a" 1 "$files"
    done
    others=$((list_lines - areas * files))
    if ((others > 0)); then
        seq -f 'X%07g      ZIP  0' 1 "$others" | sort -R --random-source=<(yes)
    fi
} > "$work/list"
# The announcement's header and footer files must exist once [ANNOUNCE] is there.
touch "$board/home/msghead.txt" "$board/home/msgfoot.txt"
cat >> "$board/home/kavrin.cfg" <<CFG
[ANNOUNCE]
CREATEMESSAGE NO
UPDATELIST YES
CFG
sort_s() {
    start=$(date +%s.%N)
    LC_ALL=C sort "$work/list" > /dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}
sort_time=$(sort_s)
# The run without a list (it records the board), then the timed run with the big list.
rm -f "$list"
touch "$board"/files/*/files.bbs
start=$(date +%s.%N); run; end=$(date +%s.%N)
plain_s=$(echo "$end - $start" | bc -l)
cp "$work/list" "$list"
touch "$board"/files/*/files.bbs
start=$(date +%s.%N); run; end=$(date +%s.%N)
list_s=$(echo "$end - $start" | bc -l)
extra_s=$(echo "$list_s - $plain_s" | bc -l)
printf '\nold files list: %d lines\n' "$(wc -l < "$work/list")"
printf 'LC_ALL=C sort of the list:           %.3f s\n' "$sort_time"
printf 'kavrin without a list:               %.3f s\n' "$plain_s"
printf 'kavrin with the list:                %.3f s\n' "$list_s"
printf 'extra time for the list:             %.3f s (%.2f x the sort)\n' "$extra_s" \
    "$(echo "$extra_s / $sort_time" | bc -l)"
printf 'lines in the rebuilt list:           %d\n' "$(wc -l < "$list")"
printf 'peak memory:                         %d KB\n' "$(tail -n 1 "$work/mem")"
