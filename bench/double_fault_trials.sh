#!/usr/bin/env bash
# The double-fault trial at full length: runs that post messages of three parts into a
# *.MSG directory, a Hudson base and a Squish area at once, each with one open, read,
# write or fsync of one file of a base failing with EIO twice in a row or for the rest
# of the run, at every call number up to the one asked for; each run followed by two
# clean runs. After them every base must hold each new file's announcement exactly once,
# in whole messages, counted right, none refused ("wrong size", "defective"), the old
# files list must mark every file announced, and the posting record must be gone (the
# readers of tests/support check the bases). The four kinds of call run side by side.
# Beside them, postings killed in each base whose take-back is killed in turn at every
# write, fsync and removal of a file of the base up to the same call number, with and
# without another program's message after it, each followed by two clean runs. And
# postings that fail at one file of a base for good and whose take-back meets a second
# failure at a file of the same base (every ordered pair of the base's files, each pair
# of kinds of call, each call number both reach up to the one asked for), each followed
# by two clean runs; one process per file the posting fails at.
# The normal test suite makes the first rows of each (tests/e2e/test_double_faults.cpp).
#   bench/double_fault_trials.sh [build-dir] [calls] [trials]
# trials: any of Open Read Write Fsync TakeBack InTurn (all of them when not given).
set -euo pipefail
build=${1:-build-test}
calls=${2:-12}
read -r -a wanted <<<"${3:-Open Read Write Fsync TakeBack InTurn}"
export TZ=UTC LC_ALL=C ASAN_OPTIONS="exitcode=99:abort_on_error=0:detect_leaks=1" \
       UBSAN_OPTIONS="exitcode=99:halt_on_error=1:print_stacktrace=1"
# Each process: its name, its test, the file the posting fails at (in-turn trial only).
names=() filters=() files=()
for trial in "${wanted[@]}"; do
    case $trial in
        TakeBack)
            names+=(TakeBack) filters+=("TakeBacks.ATakeBackKilledAnywhereIsFinishedByTheNext")
            files+=("") ;;
        InTurn)
            for kind_files in "InAMsgDirectory:netmail" \
                "InAHudsonBase:msghdr.bbs msgidx.bbs msgtoidx.bbs msginfo.bbs msgtxt.bbs" \
                "InASquishArea:squ.sqd squ.sqi"; do
                for file in ${kind_files#*:}; do
                    names+=("InTurn_$file") filters+=("FailuresInTurn.${kind_files%%:*}")
                    files+=("$file")
                done
            done ;;
        *)
            names+=("$trial")
            filters+=("DoubleFaults.AFailing${trial}TwiceOrForGoodLeavesEachAnnouncementOnce")
            files+=("") ;;
    esac
done
pids=()
for i in "${!names[@]}"; do
    KAVRIN_DOUBLE_FAULT_CALLS=$calls KAVRIN_DOUBLE_FAULT_FILE=${files[$i]} \
        "$build/test_double_faults" --gtest_filter="${filters[$i]}" \
        >"$build/double_faults_${names[$i]}.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
    name=${names[$i]}
    if wait "${pids[$i]}"; then
        echo "$name: $(grep -E 'runs with|take-backs killed' "$build/double_faults_${name}.log")"
    else
        echo "$name: failed (see $build/double_faults_${name}.log)" >&2
        grep -E -A8 'Failure' "$build/double_faults_${name}.log" | head -40 >&2
        failed=1
    fi
done
exit "$failed"
