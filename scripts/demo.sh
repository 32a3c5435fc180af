#!/usr/bin/env bash
# Builds kavrin and runs it on a copy of the sample boards in examples/demo (a
# QuickBBS board and a ProBoard board), then shows what it changed. The tracked files
# never change: the runs work in demo-run/.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKAVRIN_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target kavrin >/dev/null

rm -rf demo-run
cp -r examples/demo demo-run
before=$(mktemp -d)
trap 'rm -rf "$before"' EXIT
cp -r demo-run/. "$before"


run_board() {
    echo "== kavrin on the $1 board (demo-run/, drive D: mapped there) =="
    local status=0
    (cd demo-run && KAVRIN="$PWD/home" TMP="$PWD/tmp" KAVRIN_DRIVE_D="$PWD" TZ=UTC \
        ../build/kavrin "-C$2") || status=$?
    echo "== exit level: $status =="
    echo
}
run_board QuickBBS home/qbbs.cfg
run_board ProBoard home/pb.cfg

echo "== what changed =="
diff -r "$before" demo-run || true
