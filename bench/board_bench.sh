#!/usr/bin/env bash
# Times kavrin on synthetic QuickBBS boards of N areas with M files each against the
# tight floor of the same I/O (bench/floor_bench.cpp):
#   - a full update run (-A1, every area file newer than the last run) against the
#     floor that lists each directory, stats every entry relative to it, reads each
#     area file whole and replaces it durably (fsync, rename, directory fsync), with
#     and without a backup by a link;
#   - a run where nothing changes against the read-only floor;
#   - peak memory of both runs; the same update run drawn on an 80x25 terminal (tmux)
#     against output to a pipe; the start-up on a one-area board against /bin/true
#     plus reading the files it must read;
#   - scaling: time per file and peak memory on 50, 200 and 800 areas of M files.
# Each ratio sets the least of several runs of kavrin against the least of as many
# runs of its floor, taken in turn; the floor's update runs start, like kavrin's,
# from freshly touched area files.
# With a third argument L, the old files list part follows: the board with an old
# files list of L lines (the board's files and others), the run's extra time for
# reading the list, the lookups and the rebuild, against "LC_ALL=C sort" of the list.
#   bench/board_bench.sh [areas] [files-per-area] [old-list-lines]
set -euo pipefail
cd "$(dirname "$0")/.."
areas=${1:-200}
files=${2:-500}
list_lines=${3:-0}

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKAVRIN_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc 2>/dev/null || echo 2)" --target kavrin >/dev/null
g++ -std=c++20 -O2 -Wall -Wextra bench/floor_bench.cpp -o build-bench/floor_bench
kavrin=$PWD/build-bench/kavrin
floor_bench=$PWD/build-bench/floor_bench

work=$(mktemp -d /tmp/kavrin-bench-XXXXXX)
tmux_socket="kavrin-bench-$$"
trap 'tmux -L "$tmux_socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

now() { date +%s.%N; }
calc() { echo "$1" | bc -l; }

# make_board DIR AREAS FILES [BACKUP]: the area list, the area files, the files on disk.
make_board() {
    local board=$1 n=$2 m=$3 backup=${4:-NO}
    mkdir -p "$board/home" "$board/tmp" "$board/files"
    : > "$board/flsearch.ctl"
    for ((a = 1; a <= n; a++)); do
        local dir="$board/files/area$a"
        mkdir -p "$dir"
        printf '%s 10 Area_%d\n' "$dir" "$a" >> "$board/flsearch.ctl"
        awk -v m="$m" -v a="$a" 'BEGIN { for (f = 1; f <= m; f++)
            printf "FILE%04d.ZIP  Description of file %d in area %d, a tool of some kind\n", f, f, a }' \
            > "$dir/files.bbs"
        # Files on disk with lower-case names, as uploads on Linux would be.
        (cd "$dir" && seq -f 'file%04g.zip' 1 "$m" | xargs touch)
    done
    cat > "$board/home/kavrin.cfg" <<CFG
[SYSTEM]
BBSTYPE QBBS
AREALISTPATH $board/
LOGLEVEL NORMAL
TEXTWINDOW NO
[MAINTENANCE]
UPDATEAREAFILE YES
BACKUPAREAFILE $backup
CFG
}

# run BOARD [args]: one run with output to a pipe; its peak memory goes to $work/mem.
run() {
    local board=$1
    shift
    (cd "$board" && KAVRIN="$board/home" TMP="$board/tmp" TZ=UTC \
        /usr/bin/time -f '%M' -o "$work/mem" "$kavrin" "$@" | cat > /dev/null) || true
}
# timed_run BOARD [args]: prints the seconds.
timed_run() {
    local start end
    start=$(now); run "$@"; end=$(now)
    calc "$end - $start"
}
peak() { tail -n 1 "$work/mem"; }
# Makes every area file newer than the last run, as a board with fresh uploads.
freshen() {
    sleep 1
    touch "$1"/files/*/files.bbs
    sleep 1
}
# fresh_run BOARD [args]: an update run of freshly touched area files, timed.
fresh_run() {
    freshen "$1" >&2
    timed_run "$@"
}
# The floor runs in the same harness as kavrin (a subshell in the board, under
# /usr/bin/time, output to a pipe), so that the harness's own cost falls on both.
timed_floor() {
    local start end
    start=$(now)
    (cd "$board" && /usr/bin/time -f '%M' -o "$work/mem.floor" "$floor_bench" "$@" | cat > /dev/null)
    end=$(now)
    calc "$end - $start"
}
# fresh_floor MODE: the floor's update of freshly touched area files, timed, so that
# it starts from the same state as kavrin's update runs (the touched inodes are still
# to be written when the first fsync comes).
fresh_floor() {
    freshen "$board" >&2
    timed_floor "$1" "$board/flsearch.ctl"
}
# best_of N CMD...: the least of N timings.
best_of() {
    local n=$1 best="" t
    shift
    for ((i = 0; i < n; i++)); do
        t=$("$@")
        if [[ -z $best ]] || (($(calc "$t < $best"))); then best=$t; fi
    done
    echo "$best"
}

# best_pair N A B: runs the timings A and B (functions printing seconds) in turn, N
# times each, and prints the least of each: "A B". Taken in turn, the machine's slow
# spells fall on both alike.
best_pair() {
    local n=$1 a=$2 b=$3 best_a="" best_b="" t
    for ((i = 0; i < n; i++)); do
        t=$("$a")
        if [[ -z $best_a ]] || (($(calc "$t < $best_a"))); then best_a=$t; fi
        t=$("$b")
        if [[ -z $best_b ]] || (($(calc "$t < $best_b"))); then best_b=$t; fi
    done
    echo "$best_a $best_b"
}
kavrin_update() { fresh_run "$board" -A1 -S; }
floor_update() { fresh_floor update; }
floor_update_backup() { fresh_floor update-backup; }
kavrin_unchanged() { timed_run "$board" -A1 -S; }
floor_read() { timed_floor read "$board/flsearch.ctl"; }

board="$work/board"
make_board "$board" "$areas" "$files"
run "$board" -A1 -S   # the first run records the board; the caches are warm after it

# The full update: kavrin against the durable floor (no backup, as configured).
freshen "$board"
touch "$work/marker"
update_s=$(timed_run "$board" -A1 -S)
rewritten=$(find "$board/files" -name files.bbs -newer "$work/marker" | wc -l)
read -r more_s update_floor_s < <(best_pair 5 kavrin_update floor_update)
if (($(calc "$more_s < $update_s"))); then update_s=$more_s; fi
update_mem=$(peak)

# The same with a backup by a link, against the floor that links one too.
sed -i 's/^BACKUPAREAFILE NO/BACKUPAREAFILE YES/' "$board/home/kavrin.cfg"
run "$board" -A1 -S
read -r backup_s backup_floor_s < <(best_pair 5 kavrin_update floor_update_backup)
rm -f "$board"/files/*/floor.bak "$board"/files/*/filesbbs.bak "$board"/files/*/files.bak
sed -i 's/^BACKUPAREAFILE YES/BACKUPAREAFILE NO/' "$board/home/kavrin.cfg"

# A run where nothing changed since the last one.
run "$board" -A1 -S
read -r unchanged_s read_floor_s < <(best_pair 9 kavrin_unchanged floor_read)
unchanged_mem=$(peak)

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
    freshen "$board" >&2
    rm -f "$work/tty"
    tmux -L "$tmux_socket" -f /dev/null new-session -d -x 80 -y 25 "bash '$work/tty.sh'"
    for ((k = 0; k < 600; k++)); do [[ -s "$work/tty" ]] && break; sleep 0.1; done
    tmux -L "$tmux_socket" kill-server 2>/dev/null || true
    calc "$(cat "$work/tty")"
}
pipe_update() { fresh_run "$board" -A1; }
read -r tty_s pipe_s < <(best_pair 3 tty_update pipe_update)

# Start-up: a board of one area with one file.
small="$work/small"
make_board "$small" 1 1
run "$small" -A1 -S
startup() {
    local start end
    start=$(now)
    for ((i = 0; i < 20; i++)); do run "$small" -A1 -S; done
    end=$(now)
    calc "($end - $start) / 20"
}
true_floor() {
    local start end
    start=$(now)
    for ((i = 0; i < 20; i++)); do
        (cd "$small" && /usr/bin/time -f '%M' -o "$work/mem.true" /bin/true | cat > /dev/null)
        cat "$small/home/kavrin.cfg" "$small/flsearch.ctl" "$small"/files/area1/files.bbs > /dev/null
    done
    end=$(now)
    calc "($end - $start) / 20"
}
startup_s=$(best_of 3 startup)
true_s=$(best_of 3 true_floor)

ratio() { printf '%.2f' "$(calc "$1 / $2")"; }
printf 'board: %d areas x %d files\n' "$areas" "$files"
printf 'full update (-A1):                    %.3f s, floor %.3f s: %s x\n' \
    "$update_s" "$update_floor_s" "$(ratio "$update_s" "$update_floor_s")"
printf '  area files rewritten:               %d of %d\n' "$rewritten" "$areas"
printf 'full update with backup:              %.3f s, floor %.3f s: %s x\n' \
    "$backup_s" "$backup_floor_s" "$(ratio "$backup_s" "$backup_floor_s")"
printf 'nothing changed:                      %.3f s, read-only floor %.3f s: %s x\n' \
    "$unchanged_s" "$read_floor_s" "$(ratio "$unchanged_s" "$read_floor_s")"
printf 'peak memory, update / unchanged:      %d KB / %d KB\n' "$update_mem" "$unchanged_mem"
printf 'terminal (tmux 80x25) against pipe:   %.3f s / %.3f s: %s x\n' \
    "$tty_s" "$pipe_s" "$(ratio "$tty_s" "$pipe_s")"
printf 'start-up, one area:                   %.4f s, /bin/true and its files %.4f s: %s x\n' \
    "$startup_s" "$true_s" "$(ratio "$startup_s" "$true_s")"

# Scaling: time per file and peak memory of an update and an unchanged run.
printf '\nscaling (%d files per area):\n' "$files"
printf '%8s %14s %12s %14s %12s\n' areas 'update us/file' 'update KB' 'unchanged us/f' 'unchanged KB'
for n in 50 200 800; do
    sb="$work/scale$n"
    make_board "$sb" "$n" "$files"
    run "$sb" -A1 -S
    freshen "$sb"
    t_up=$(timed_run "$sb" -A1 -S)
    m_up=$(peak)
    t_un=$(timed_run "$sb" -A1 -S)
    m_un=$(peak)
    total=$((n * files))
    printf '%8d %14.2f %12d %14.2f %12d\n' "$n" "$(calc "$t_up * 1000000 / $total")" "$m_up" \
        "$(calc "$t_un * 1000000 / $total")" "$m_un"
    rm -rf "$sb"
done

((list_lines > 0)) || exit 0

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
    local start end
    start=$(now)
    LC_ALL=C sort "$work/list" > /dev/null
    end=$(now)
    calc "$end - $start"
}
sort_time=$(sort_s)
# The run without a list (it records the board), then the timed run with the big list.
rm -f "$list"
touch "$board"/files/*/files.bbs
plain_s=$(timed_run "$board" -A1 -S)
cp "$work/list" "$list"
touch "$board"/files/*/files.bbs
list_s=$(timed_run "$board" -A1 -S)
extra_s=$(calc "$list_s - $plain_s")
printf '\nold files list: %d lines\n' "$(wc -l < "$work/list")"
printf 'LC_ALL=C sort of the list:           %.3f s\n' "$sort_time"
printf 'kavrin without a list:               %.3f s\n' "$plain_s"
printf 'kavrin with the list:                %.3f s\n' "$list_s"
printf 'extra time for the list:             %.3f s (%.2f x the sort)\n' "$extra_s" \
    "$(calc "$extra_s / $sort_time")"
printf 'lines in the rebuilt list:           %d\n' "$(wc -l < "$list")"
printf 'peak memory:                         %d KB\n' "$(peak)"
