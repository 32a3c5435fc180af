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
# without another program's message after it, each followed by two clean runs.
# The normal test suite makes the first call of each (tests/e2e/test_double_faults.cpp).
#   bench/double_fault_trials.sh [build-dir] [calls]
set -euo pipefail
build=${1:-build-test}
calls=${2:-12}
export TZ=UTC LC_ALL=C ASAN_OPTIONS="exitcode=99:abort_on_error=0:detect_leaks=1" \
       UBSAN_OPTIONS="exitcode=99:halt_on_error=1:print_stacktrace=1"
trials=(Open Read Write Fsync TakeBack)
pids=()
for trial in "${trials[@]}"; do
    if [[ $trial == TakeBack ]]; then
        filter="TakeBacks.ATakeBackKilledAnywhereIsFinishedByTheNext"
    else
        filter="DoubleFaults.AFailing${trial}TwiceOrForGoodLeavesEachAnnouncementOnce"
    fi
    KAVRIN_DOUBLE_FAULT_CALLS=$calls "$build/test_double_faults" --gtest_filter="$filter" \
        >"$build/double_faults_${trial}.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
    op=${trials[$i]}
    if wait "${pids[$i]}"; then
        echo "$op: $(grep -E 'runs with a double fault|take-backs killed' "$build/double_faults_${op}.log")"
    else
        echo "$op: failed (see $build/double_faults_${op}.log)" >&2
        grep -E -A8 'Failure' "$build/double_faults_${op}.log" | head -40 >&2
        failed=1
    fi
done
exit "$failed"
