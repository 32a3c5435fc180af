#!/usr/bin/env bash
# Times a run over a board of 200 areas with 500 listed files each, once without
# DESCRIPT.ION and once with a 500-line DESCRIPT.ION per area and UPDATE4DOSDESCR ALL,
# and prints both times and their ratio. Works in a temporary directory.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKAVRIN_TESTS=OFF >/dev/null
cmake --build build -j4 --target kavrin >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "${KEEP:-}" ] && trap - EXIT && echo "$work"

make_board() {  # $1: root, $2: with DESCRIPT.ION (1) or not (0)
    python3 - "$1" "$2" <<'PY'
import os, sys
root, with_ion = sys.argv[1], sys.argv[2] == "1"
os.makedirs(root + "/home"); os.makedirs(root + "/tmp"); os.makedirs(root + "/board")
areas = []
for a in range(1, 201):
    d = "%s/A%03d" % (root, a)
    os.makedirs(d)
    lines, ion = [], []
    for f in range(500):
        name = "F%03d%04d.ZIP" % (a, f)
        open(d + "/" + name, "w").write("x")
        # every fifth file has no description: DESCRIPT.ION gives it one
        lines.append(name + ("" if f % 5 == 0 else "  Description of file %d in area %d" % (f, a)))
        ion.append("%s From DESCRIPT.ION %d" % (name.lower(), f))
    open(d + "/FILES.BBS", "w", newline="\r\n").write("\n".join(lines) + "\n")
    if with_ion:
        open(d + "/descript.ion", "w", newline="\r\n").write("\n".join(ion) + "\n")
    areas.append("D:\\A%03d 10 Area_%d" % (a, a))
open(root + "/board/flsearch.ctl", "w", newline="\r\n").write("\n".join(areas) + "\n")
cfg = ["[SYSTEM]", "BBSTYPE QBBS", "AREALISTPATH d:\\board", "TEXTWINDOW NO", "[MAINTENANCE]",
       "UPDATEAREAFILE YES", "BACKUPAREAFILE NO"]
if with_ion:
    cfg += ["USE4DOSDESCR YES", "UPDATE4DOSDESCR ALL"]
cfg += ["[ANNOUNCE]", "CREATEMESSAGE NO", "UPDATELIST NO", "[FILELIST]", "CREATEFILELIST NO"]
open(root + "/home/kavrin.cfg", "w").write("\n".join(cfg) + "\n")
PY
}

time_run() {  # $1: root; prints seconds
    local start end
    start=$(date +%s.%N)
    (cd "$1" && KAVRIN="$1/home" TMP="$1/tmp" KAVRIN_DRIVE_D="$1" TZ=UTC \
        "$OLDPWD/build/kavrin" >/dev/null 2>&1) || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

make_board "$work/plain" 0
make_board "$work/ion" 1
plain=$(time_run "$work/plain")
ion=$(time_run "$work/ion")
printf 'without DESCRIPT.ION: %.2f s\nwith DESCRIPT.ION:    %.2f s\nratio: %.2f\n' \
    "$plain" "$ion" "$(echo "$ion / $plain" | bc -l)"
