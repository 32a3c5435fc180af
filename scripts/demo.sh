#!/usr/bin/env bash
# Builds kavrin and runs it on a copy of the sample boards in examples/demo (a
# QuickBBS board and a ProBoard board), then shows what it changed. The tracked files
# never change: the runs work in demo-run/.
set -euo pipefail
cd "$(dirname "$0")/.."

# The archivers the sample boards' configurations call.
# shellcheck source=scripts/packages.sh
source scripts/packages.sh
install_packages cmake g++ make zip unzip arj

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

# Announcements: a run that records the board, two uploads, a run that announces them
# into the netmail directory and the text message.
mkdir -p demo-run/netmail
run_board "QuickBBS (first run: the old files list is made)" home/announce.cfg
echo "== the old files list =="
cat demo-run/home/announce.old
echo
printf 'new upload\r\n' > demo-run/qbbs/files/UTIL/UPLOAD.ZIP
printf 'UPLOAD.ZIP  A fresh upload for the demo\r\n' >> demo-run/qbbs/files/UTIL/FILES.BBS
if command -v arj >/dev/null; then
    (cd "$before" && printf 'Pong, the classic\r\n' > PONG.TXT &&
        arj a -y "$OLDPWD/demo-run/qbbs/files/Games/PONG.ARJ" PONG.TXT >/dev/null && rm PONG.TXT)
else
    printf 'another upload\r\n' > demo-run/qbbs/files/Games/PONG.ARJ
fi
printf 'PONG.ARJ    Pong, the classic\r\n' >> demo-run/qbbs/files/Games/files.bbs
echo "== two uploads added: UPLOAD.ZIP (Utilities), PONG.ARJ (Games and Fun) =="
echo
run_board "QuickBBS (second run: the uploads are announced)" home/announce.cfg
# The netmail as a reader shows it: the header fields, then the control lines (the
# byte 1 shown as ^) and the text, lines ending in CR.
for msg in demo-run/netmail/*.msg; do
    echo "== $msg =="
    field() { dd if="$msg" bs=1 skip="$1" count="$2" 2>/dev/null | tr -d '\0'; }
    echo "From   : $(field 0 36)"
    echo "To     : $(field 36 36)"
    echo "Subject: $(field 72 72)"
    echo "Date   : $(field 144 20)"
    dd if="$msg" bs=1 skip=190 2>/dev/null | tr -d '\0' | tr '\001\r' '^\n'
    echo
done
for f in message.txt announce.old allfiles.txt newfiles.txt info.txt; do
    echo "== demo-run/home/$f =="
    cat "demo-run/home/$f"
    echo
done

# Killing, trashing and repacking: TETRIS.* named in trashall.lst goes to the trash
# directory; the two uploads, not yet repacked, are handed to the repacker.
if command -v arj >/dev/null && command -v zip >/dev/null; then
    mkdir -p demo-run/trash
    printf 'TETRIS.*  ; the old games go\r\n' > demo-run/home/trashall.lst
    run_board "QuickBBS (third run: a file trashed by rule, PONG.ARJ repacked)" home/killtrash.cfg
    rm demo-run/home/trashall.lst
    echo "== what the run reported =="
    grep -E 'Trashed|Reason|Repack|Orig size|Savings|Converted' demo-run/home/killtrash.log || true
    echo
    for f in trash/files.bbs qbbs/files/Games/files.bbs; do
        echo "== demo-run/$f =="
        cat "demo-run/$f"
        echo
    done
    echo "== demo-run/qbbs/files/Games and demo-run/trash =="
    ls demo-run/qbbs/files/Games demo-run/trash
fi
