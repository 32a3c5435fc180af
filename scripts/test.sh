#!/usr/bin/env bash
# Builds everything optimised with warnings as errors and every message text checked
# as a format (build-format/); builds kavrin with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-test/ and runs every test through CTest; then
# builds the fuzz harnesses with clang and libFuzzer into build-fuzz/ and runs each
# for a short time. As root it first installs the Debian packages the build and the
# tests need when they are missing.
#
# KAVRIN_FUZZ_SECONDS sets each harness's time (default 20); KAVRIN_FUZZ_SEED its
# random seed (default 1, so that a run can be repeated; 0 takes a new one each run).
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=scripts/packages.sh
source scripts/packages.sh
install_packages cmake g++ make libgtest-dev libgmock-dev zip unzip tmux arj clang libclang-rt-dev

jobs=$(nproc 2>/dev/null || echo 2)

# An optimised build of everything with warnings as errors, in which every message
# text is a literal format, so that -Wformat checks each call against its arguments.
# Compiled only.
cmake -S . -B build-format -DCMAKE_BUILD_TYPE=Release -DKAVRIN_FORMAT_CHECK=ON -DKAVRIN_WERROR=ON \
    >/dev/null
cmake --build build-format -j "$jobs"

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DKAVRIN_SANITIZE=ON -DKAVRIN_WERROR=ON
cmake --build build-test -j "$jobs"

# A sanitizer report fails the test even where the program's own exit level is 1.
export ASAN_OPTIONS="exitcode=99:abort_on_error=0:detect_leaks=1"
export UBSAN_OPTIONS="exitcode=99:halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="exitcode=99"
export TZ=UTC LC_ALL=C
(cd build-test && ctest --output-on-failure -j "$jobs")

# Every reader of outside input under libFuzzer (the configuration, the area lists and
# area files, the old files list, DESCRIPT.ION, the rule lists, templates, description
# files of archives, picture headers, lastrun.kvr, the message bases, the command line,
# ARJ archives and the installer's kavrin.dat), as many side by side as there are
# processors, from seeds made of the examples, of records built from their layouts and
# of archives made by arj. A finding (a sanitizer report, an uncaught exception, a hang)
# fails the script; the input is kept in build-fuzz/findings/.
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DKAVRIN_FUZZ=ON -DKAVRIN_TESTS=OFF
cmake --build build-fuzz -j "$jobs" --target fuzzers
fuzz_seconds=${KAVRIN_FUZZ_SECONDS:-20}
fuzz_seed=${KAVRIN_FUZZ_SEED:-1}
rm -rf build-fuzz/seeds build-fuzz/corpus build-fuzz/findings
build-fuzz/fuzz_seeds build-fuzz/seeds
mkdir -p build-fuzz/findings build-fuzz/seeds/arjread
# Archives of every packing method, small enough to mutate quickly.
arj_src=build-fuzz/seeds/arj-src
mkdir -p "$arj_src/sub"
printf 'FIRST LINE\r\nsecond line, second line, second line\r\n' >"$arj_src/text.txt"
awk 'BEGIN { srand(1); for (i = 0; i < 3000; i++) printf "%c", int(rand() * 255) + 1 }' >"$arj_src/sub/random.bin"
: >"$arj_src/empty.dat"
for m in 0 1 2 3 4; do
    (cd "$arj_src" && arj a -2d -m$m -r -y "../arjread/m$m.arj" text.txt sub/random.bin empty.dat >/dev/null)
done
rm -rf "$arj_src"
harnesses=(config arealist areafile oldfiles descript rules template diz graphinfo lastrun
    msgbase cmdline postrecord arjread installdat)
failed=0
# One batch of at most $jobs harnesses at a time, each for $fuzz_seconds.
for ((first = 0; first < ${#harnesses[@]}; first += jobs)); do
    batch=("${harnesses[@]:first:jobs}")
    pids=()
    for h in "${batch[@]}"; do
        mkdir -p "build-fuzz/corpus/$h"
        build-fuzz/fuzz_$h -seed="$fuzz_seed" -max_total_time="$fuzz_seconds" -timeout=10 \
            -artifact_prefix="build-fuzz/findings/$h-" "build-fuzz/corpus/$h" "build-fuzz/seeds/$h" \
            >"build-fuzz/fuzz_$h.log" 2>&1 &
        pids+=($!)
    done
    for i in "${!batch[@]}"; do
        h=${batch[$i]}
        if wait "${pids[$i]}"; then
            echo "fuzz_$h: $(grep -E '^Done' "build-fuzz/fuzz_$h.log" || echo done)"
        else
            echo "fuzz_$h found a fault (build-fuzz/fuzz_$h.log):" >&2
            grep -v -E '^#[0-9]+' "build-fuzz/fuzz_$h.log" | tail -n 60 >&2
            failed=1
        fi
    done
done
exit "$failed"
