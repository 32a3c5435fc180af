#!/usr/bin/env bash
# Times kavrin on a synthetic Remote Access board against the shared floor program
# (shared/bench/floorc.c, compiled with cc -O2), the least I/O a run must do:
#   - the full update run (-A1, every area file touched newer than the last run,
#     backups on) against "floorc ROOT -w -s -b -o N": list each area directory, stat
#     every entry relative to it, read the area file whole and replace it durably with
#     a backup by a link, then write N bytes durably;
#   - the run where nothing changed against "floorc ROOT -o N", and its user time
#     against the floor's;
# N being the bytes the run's lists (ALLFILESLIST, NEWFILESLIST) and its old files
# list hold: a run writes them whether or not anything changed.
# The two are timed in alternating pairs (kavrin, floor, kavrin, floor, ...) so that
# the shared machine's slow spells fall on both alike; the least and the median of
# each are shown and the ratio of the medians.
# Then: peak memory (max RSS) of both runs at 25,000 and 400,000 files (50 and 800
# areas of 500), the update drawn on an 80x25 terminal (tmux) against output to a
# pipe, and the start-up on a one-area board against /bin/true plus reading its files.
#   bench/board_bench.sh [areas] [files-per-area] [pairs]    (200 500 11)
# BENCH_MEMORY_AREAS="50 800" sets the board sizes (areas of 500 files) of the memory part;
# FLOORC_SOURCE names floorc.c where it is not at ../shared/bench/floorc.c.
# BENCH_BASELINES="NAME=BINARY ..." times other kavrin builds against this one instead
# (the floor and the other parts are left out): each build runs on a board of its own,
# made alike, and each round runs the full update of every build, this one first in
# even rounds and last in odd ones, then likewise the run where nothing changed. For
# each build the least and the median wall time, the ratio of its median to this
# build's, the median of the per-round ratios (each round's run of the build over this
# build's run of that round) and the median user time are shown.
set -euo pipefail
cd "$(dirname "$0")/.."
areas=${1:-200}
files=${2:-500}
pairs=${3:-11}

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKAVRIN_TESTS=OFF >/dev/null
cmake --build build-bench -j 4 --target kavrin >/dev/null
floor_src=${FLOORC_SOURCE:-../shared/bench/floorc.c}
[[ -f $floor_src ]] || { echo "floorc.c not found at $floor_src (set FLOORC_SOURCE)" >&2; exit 2; }
cc -O2 "$floor_src" -o build-bench/floorc
kavrin=$PWD/build-bench/kavrin
floorc=$PWD/build-bench/floorc

work=$(mktemp -d /tmp/kavrin-bench-XXXXXX)
tmux_socket="kavrin-bench-$$"
trap 'tmux -L "$tmux_socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

now() { date +%s.%N; }
calc() { echo "$1" | bc -l; }
ratio() { printf '%.2f' "$(calc "$1 / $2")"; }

# make_board ROOT AREAS FILES: the floor's layout (ROOT/board/a0001, ... each with its
# files.bbs and its files; ROOT/home), the Remote Access area list "files.ra" and a
# configuration that rewrites area files with a backup and writes both lists and the
# old files list. Every file of the board has a name of its own.
make_board() {
    local root=$1 n=$2 m=$3
    mkdir -p "$root/home" "$root/tmp" "$root/board"
    for ((a = 1; a <= n; a++)); do
        local dir
        dir=$(printf '%s/board/a%04d' "$root" "$a")
        mkdir -p "$dir"
        awk -v m="$m" -v a="$a" 'BEGIN { for (f = 1; f <= m; f++)
            printf "F%07d.ZIP  A tool of some kind, file %d of area %d\n", (a - 1) * m + f, f, a }' \
            > "$dir/files.bbs"
        # Files on disk with lower-case names, as uploads on Linux would be.
        (cd "$dir" && seq -f 'f%07g.zip' $(((a - 1) * m + 1)) $((a * m)) | xargs touch)
    done
    # "files.ra": 126-byte records, the name (length-prefixed) at 0, the directory at
    # 32, the level at 114.
    perl -e 'my ($root, $n) = @ARGV;
        for my $a (1 .. $n) {
            my ($name, $dir) = ("Area $a", sprintf("%s/board/a%04d", $root, $a));
            my $rec = "\0" x 126;
            substr($rec, 0, 1 + length $name) = chr(length $name) . $name;
            substr($rec, 32, 1 + length $dir) = chr(length $dir) . $dir;
            substr($rec, 114, 2) = pack("v", 10);
            print $rec;
        }' "$root" "$n" > "$root/home/files.ra"
    printf 'All files of the board\r\n' > "$root/home/listhead.txt"
    printf 'End of the list\r\n' > "$root/home/listfoot.txt"
    : > "$root/home/msghead.txt"
    : > "$root/home/msgfoot.txt"
    cat > "$root/home/kavrin.cfg" <<CFG
[SYSTEM]
BBSTYPE RA
AREALISTPATH $root/home/
LOGLEVEL NORMAL
TEXTWINDOW NO
[MAINTENANCE]
UPDATEAREAFILE YES
BACKUPAREAFILE YES
[ANNOUNCE]
CREATEMESSAGE NO
UPDATELIST YES
[FILELIST]
CREATEFILELIST YES
ALLFILESLIST allfiles.txt
NEWFILESLIST newfiles.txt
CFG
}

# timed ROOT CMD...: runs CMD in ROOT with output to a pipe, in the same harness for
# kavrin and the floor; prints "wall-seconds user-seconds max-RSS-KB".
timed() {
    local root=$1 start end
    shift
    start=$(now)
    (cd "$root" && KAVRIN="$root/home" TMP="$root/tmp" TZ=UTC \
        /usr/bin/time -f '%U %M' -o "$work/time" "$@" | cat > /dev/null) || true
    end=$(now)
    echo "$(calc "$end - $start") $(tail -n 1 "$work/time")"
}
# Makes every area file newer than the last run, as on a board with fresh uploads.
freshen() {
    sleep 1
    touch "$1"/board/*/files.bbs
    sleep 1
}
kavrin_update() { freshen "$1"; timed "$1" "$kavrin" -A1 -S; }
kavrin_unchanged() { timed "$1" "$kavrin" -A1 -S; }
floor_update() { freshen "$1"; timed "$1" "$floorc" "$1" -w -s -b -o "$out_bytes"; }
floor_unchanged() { timed "$1" "$floorc" "$1" -o "$out_bytes"; }
# The bytes of the run's lists and old files list.
list_bytes() { cat "$1"/home/{allfiles.txt,newfiles.txt,kavrin.old} | wc -c; }

# least FILE / median FILE: of the numbers in column 1 of FILE.
least() { sort -g "$1" | head -n 1 | cut -d' ' -f1; }
median() {
    local n
    n=$(wc -l < "$1")
    sort -g "$1" | cut -d' ' -f1 | awk -v n="$n" '{ v[NR] = $1 }
        END { if (n % 2) print v[(n + 1) / 2]; else print (v[n / 2] + v[n / 2 + 1]) / 2 }'
}
# column K FILE: column K of FILE as the file's new column 1.
column() { cut -d' ' -f"$1" "$2" > "$2.$1"; echo "$2.$1"; }

# run_pairs N A B ROOT: N alternating runs of the timings A and B on ROOT; their lines
# go to $work/A and $work/B.
run_pairs() {
    local n=$1 a=$2 b=$3 root=$4
    : > "$work/$a"
    : > "$work/$b"
    for ((i = 0; i < n; i++)); do
        "$a" "$root" >> "$work/$a"
        "$b" "$root" >> "$work/$b"
    done
}
# report TITLE A B: least, median and the ratio of the medians of the wall times.
report() {
    local title=$1 a=$work/$2 b=$work/$3
    printf '%-14s kavrin least %.3f median %.3f s; floor least %.3f median %.3f s: %s x\n' \
        "$title" "$(least "$a")" "$(median "$a")" "$(least "$b")" "$(median "$b")" \
        "$(ratio "$(median "$a")" "$(median "$b")")"
}

# Rounds of the builds against each other: BENCH_BASELINES set.
compare_builds() {
    local -a names=(this) bins=("$kavrin")
    local spec
    for spec in $BENCH_BASELINES; do
        [[ -x ${spec#*=} ]] || { echo "no kavrin binary at ${spec#*=}" >&2; exit 2; }
        names+=("${spec%%=*}")
        bins+=("${spec#*=}")
    done
    local n=${#bins[@]} i r
    echo "load before: $(uptime)"
    for ((i = 0; i < n; i++)); do
        make_board "$work/board$i" "$areas" "$files"
        timed "$work/board$i" "${bins[i]}" -A1 -S > /dev/null
        freshen "$work/board$i"
        timed "$work/board$i" "${bins[i]}" -A1 -S > /dev/null
    done
    local -a order
    local mode
    for mode in update unchanged; do
        for ((i = 0; i < n; i++)); do : > "$work/$mode$i"; done
        for ((r = 0; r < pairs; r++)); do
            order=()
            for ((i = 0; i < n; i++)); do
                if ((r % 2 == 0)); then order+=("$i"); else order=("$i" "${order[@]}"); fi
            done
            for i in "${order[@]}"; do
                [[ $mode == update ]] && freshen "$work/board$i"
                timed "$work/board$i" "${bins[i]}" -A1 -S >> "$work/$mode$i"
            done
        done
    done
    printf '\nboard: %d areas x %d files (Remote Access), %d rounds\n' "$areas" "$files" "$pairs"
    local title base
    for mode in update unchanged; do
        title=$([[ $mode == update ]] && echo 'full update' || echo 'no change')
        base=$(median "$work/${mode}0")
        for ((i = 0; i < n; i++)); do
            paste -d' ' <(cut -d' ' -f1 "$work/$mode$i") <(cut -d' ' -f1 "$work/${mode}0") |
                awk '{ printf "%.6f\n", $1 / $2 }' > "$work/$mode$i.ratio"
            printf '%-12s %-10s least %.3f median %.3f s; median / this %s; per round (median) %.3f; user (median) %.2f s\n' \
                "$title:" "${names[i]}" "$(least "$work/$mode$i")" "$(median "$work/$mode$i")" \
                "$(ratio "$(median "$work/$mode$i")" "$base")" "$(median "$work/$mode$i.ratio")" \
                "$(median "$(column 2 "$work/$mode$i")")"
        done
    done
    echo "load after: $(uptime)"
}
if [[ -n ${BENCH_BASELINES:-} ]]; then
    compare_builds
    exit 0
fi

echo "load before: $(uptime)"
board="$work/board"
make_board "$board" "$areas" "$files"
# The first run records the board and writes the lists; the second rewrites every
# area file in the board's layout. The caches are warm after them.
timed "$board" "$kavrin" -A1 -S > /dev/null
kavrin_update "$board" > /dev/null
out_bytes=$(list_bytes "$board")
touch "$work/marker"
kavrin_update "$board" > /dev/null
rewritten=$(find "$board/board" -name files.bbs -newer "$work/marker" | wc -l)

run_pairs "$pairs" kavrin_update floor_update "$board"
run_pairs "$pairs" kavrin_unchanged floor_unchanged "$board"

printf '\nboard: %d areas x %d files (Remote Access), %d pairs; lists and old files list: %d bytes\n' \
    "$areas" "$files" "$pairs" "$out_bytes"
printf 'area files rewritten by an update: %d of %d\n' "$rewritten" "$areas"
report 'full update:' kavrin_update floor_update
report 'no change:' kavrin_unchanged floor_unchanged
# User time comes in hundredths of a second; a floor of none counts as one.
user_k=$(median "$(column 2 "$work/kavrin_unchanged")")
user_f=$(median "$(column 2 "$work/floor_unchanged")")
if (($(calc "$user_f < 0.01"))); then user_f=0.01; fi
printf 'no change, user time (median): kavrin %.2f s, floor %.2f s: %s x\n' \
    "$user_k" "$user_f" "$(ratio "$user_k" "$user_f")"

# Peak memory at 25,000 and 400,000 files.
printf '\npeak memory (max RSS):\n'
for n in ${BENCH_MEMORY_AREAS:-50 800}; do
    sb="$work/mem$n"
    make_board "$sb" "$n" 500
    timed "$sb" "$kavrin" -A1 -S > /dev/null
    up=$(kavrin_update "$sb" | cut -d' ' -f3)
    un=$(kavrin_unchanged "$sb" | cut -d' ' -f3)
    printf '  %7d files: update %6d KB, no change %6d KB\n' $((n * 500)) "$up" "$un"
    rm -rf "$sb"
done

# The update run drawn on an 80x25 terminal against output to a pipe, in turn.
cat > "$work/tty.sh" <<SH
cd "$board" || exit 1
start=\$(date +%s.%N)
KAVRIN="$board/home" TMP="$board/tmp" TZ=UTC TERM=xterm "$kavrin" -A1 < /dev/null
end=\$(date +%s.%N)
echo "\$end - \$start" > "$work/tty"
sleep 600
SH
tty_update() {
    freshen "$1"
    rm -f "$work/tty"
    tmux -L "$tmux_socket" -f /dev/null new-session -d -x 80 -y 25 "bash '$work/tty.sh'"
    for ((k = 0; k < 600; k++)); do [[ -s "$work/tty" ]] && break; sleep 0.1; done
    tmux -L "$tmux_socket" kill-server 2>/dev/null || true
    calc "$(cat "$work/tty")"
}
pipe_update() { freshen "$1"; timed "$1" "$kavrin" -A1 | cut -d' ' -f1; }
run_pairs 3 tty_update pipe_update "$board"
printf '\nterminal (tmux 80x25) against pipe, least: %.3f s / %.3f s: %s x\n' \
    "$(least "$work/tty_update")" "$(least "$work/pipe_update")" \
    "$(ratio "$(least "$work/tty_update")" "$(least "$work/pipe_update")")"

# Start-up: a board of one area with one file, 20 runs a timing.
small="$work/small"
make_board "$small" 1 1
timed "$small" "$kavrin" -A1 -S > /dev/null
# Both in the same harness: a subshell in the board, output to a pipe.
startup() {
    local start end
    start=$(now)
    for ((i = 0; i < 20; i++)); do
        (cd "$1" && KAVRIN="$1/home" TMP="$1/tmp" TZ=UTC "$kavrin" -A1 -S | cat > /dev/null) || true
    done
    end=$(now)
    calc "($end - $start) / 20"
}
true_floor() {
    local start end
    start=$(now)
    for ((i = 0; i < 20; i++)); do
        (cd "$1" && /bin/true | cat > /dev/null)
        cat "$1"/home/{kavrin.cfg,files.ra} "$1"/board/a0001/files.bbs > /dev/null
    done
    end=$(now)
    calc "($end - $start) / 20"
}
run_pairs 3 startup true_floor "$small"
printf 'start-up, one area, least: %.4f s, /bin/true and its files %.4f s: %s x\n' \
    "$(least "$work/startup")" "$(least "$work/true_floor")" \
    "$(ratio "$(least "$work/startup")" "$(least "$work/true_floor")")"
echo "load after: $(uptime)"
