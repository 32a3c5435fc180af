#!/usr/bin/env bash
# The kill test at full length: runs that announce into a *.MSG directory, a Hudson
# base and a Squish area are killed (SIGKILL, through the KILL fault rule) at kill
# points drawn from a seed: an open, write, fsync or rename of any file of the run,
# of the bases, the old files list or the posting record, at a call number drawn too.
# Each killed run is followed by a run that finds what it left. After it every base
# the board posts into must hold each new file's announcement exactly once, in whole
# messages (no part of a message twice or missing), no base may be refused, torn or
# miscounted (the readers of tests/support find nothing wrong), and the old files list
# must mark every file announced. First the trials with one-part messages into one to
# three bases, then those with messages of three parts into all three bases at once.
# The normal test suite makes the first 30 of the same trials
# (tests/e2e/test_kill_runs.cpp); this makes as many as asked, 200 of each by default.
#   bench/kill_trials.sh [build-dir] [trials] [seed]
# Without a seed each test draws from its own fixed one, so that two runs of the script
# try the same kill points.
set -euo pipefail
build=${1:-build-test}
trials=${2:-200}
seed=${3:-}
export TZ=UTC LC_ALL=C ASAN_OPTIONS="exitcode=99:abort_on_error=0:detect_leaks=1" \
       UBSAN_OPTIONS="exitcode=99:halt_on_error=1:print_stacktrace=1"
KAVRIN_KILL_TRIALS=$trials KAVRIN_KILL_SEED=$seed "$build/test_kill_runs" \
    --gtest_filter='KillRuns.NoAnnouncementIsLostOrPostedTwice:KillRuns.AMessageCutOffBetweenPartsLosesNoAnnouncement'
