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
echo

# Announcements: a run that records the board, two uploads, a run that announces them.
run_board "QuickBBS (first run: the old files list is made)" home/announce.cfg
echo "== the old files list =="
cat demo-run/home/announce.old
echo
printf 'new upload\r\n' > demo-run/qbbs/files/UTIL/UPLOAD.ZIP
printf 'UPLOAD.ZIP  A fresh upload for the demo\r\n' >> demo-run/qbbs/files/UTIL/FILES.BBS
printf 'another upload\r\n' > demo-run/qbbs/files/Games/PONG.ARJ
printf 'PONG.ARJ    Pong, the classic\r\n' >> demo-run/qbbs/files/Games/files.bbs
echo "== two uploads added: UPLOAD.ZIP (Utilities), PONG.ARJ (Games and Fun) =="
echo
run_board "QuickBBS (second run: the uploads are announced)" home/announce.cfg
for f in message.txt announce.old allfiles.txt newfiles.txt info.txt; do
    echo "== demo-run/home/$f =="
    cat "demo-run/home/$f"
    echo
done
