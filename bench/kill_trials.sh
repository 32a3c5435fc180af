#!/usr/bin/env bash
# The kill test at full length: runs that announce into a *.MSG directory, a Hudson
# base and a Squish area are killed (SIGKILL) at 200 kill points drawn from a fixed
# seed, each followed by a run that finds what the killed one left; no new file may be
# posted twice into one base or not at all. Then the same with messages of three parts,
# where a message cut off between its parts goes out again whole (its files may be in
# that base twice, none is lost). The normal test suite makes the first 30 of the same
# trials (tests/e2e/test_kill_runs.cpp); this makes all 200 of each.
#   bench/kill_trials.sh [build-dir] [trials]
set -euo pipefail
build=${1:-build-test}
trials=${2:-200}
export TZ=UTC LC_ALL=C ASAN_OPTIONS="exitcode=99:abort_on_error=0:detect_leaks=1" \
       UBSAN_OPTIONS="exitcode=99:halt_on_error=1:print_stacktrace=1"
KAVRIN_KILL_TRIALS=$trials "$build/test_kill_runs" \
    --gtest_filter='KillRuns.NoAnnouncementIsLostOrPostedTwice:KillRuns.AMessageCutOffBetweenPartsLosesNoAnnouncement'
