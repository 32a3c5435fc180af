#!/usr/bin/env bash
# Builds kavrin and runs it on a copy of the sample board in examples/demo, then shows
# what it changed. The tracked files never change: the run works in demo-run/.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKAVRIN_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target kavrin >/dev/null

rm -rf demo-run
cp -r examples/demo demo-run
board="$(pwd)/demo-run"
before=$(mktemp -d)
cp -r demo-run/. "$before"

echo "== kavrin on the sample board (demo-run/) =="
status=0
(cd demo-run && KAVRIN="$board/kavrin" TMP="$board/tmp" KAVRIN_DRIVE_D="$board" \
    TZ=UTC ../build/kavrin) || status=$?
echo
echo "== exit level: $status =="
echo
echo "== what changed =="
diff -r "$before" demo-run || true
rm -rf "$before"
