#!/usr/bin/env bash
# Builds kavrin with AddressSanitizer and UndefinedBehaviorSanitizer into build-test/
# and runs every test through CTest. As root it first installs the Debian packages
# the build and the tests need when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make libgtest-dev libgmock-dev zip unzip tmux arj)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" = 0 ]; then
        echo "Installing: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    else
        echo "Missing packages (run as root to install them): ${missing[*]}" >&2
    fi
fi

jobs=$(nproc 2>/dev/null || echo 2)

# Every message text as a literal format: -Wformat checks each call against its
# arguments. Compiled only.
cmake -S . -B build-format -DCMAKE_BUILD_TYPE=Debug -DKAVRIN_FORMAT_CHECK=ON -DKAVRIN_WERROR=ON \
    -DKAVRIN_TESTS=OFF >/dev/null
cmake --build build-format -j "$jobs" --target kavrin_core

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DKAVRIN_SANITIZE=ON -DKAVRIN_WERROR=ON
cmake --build build-test -j "$jobs"

# A sanitizer report fails the test even where the program's own exit level is 1.
export ASAN_OPTIONS="exitcode=99:abort_on_error=0:detect_leaks=1"
export UBSAN_OPTIONS="exitcode=99:halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="exitcode=99"
export TZ=UTC LC_ALL=C
cd build-test
ctest --output-on-failure -j "$jobs"
