#!/usr/bin/env bash
# Makes the installation archive with Debian's arj:
#   OUTDIR/kavrin.dat  the four builds (kvr286-e, kvr286-d, kvr386-e, kvr386-d),
#                      KAVRIN.DOC, a sample kavrin.cfg, supfiles/english.arj and
#                      supfiles/deutsch.arj
#   OUTDIR/install     the installer, when its path is given
# Usage: make-install-archive.sh OUTDIR BUILDDIR [INSTALLER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -lt 2 ]; then
    echo "usage: $0 OUTDIR BUILDDIR [INSTALLER]" >&2
    exit 2
fi
out=$1
builds=$2
installer=${3:-}
if ! command -v arj >/dev/null; then
    echo "arj is needed (apt-get install arj)" >&2
    exit 2
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# Text files as DOS keeps them: CR LF line ends.
dos_text() {
    sed 's/\r$//; s/$/\r/' "$1" >"$2"
}

# Archives files with DOS headers, quietly unless arj fails.
arj_add() {
    local dir=$1 archive=$2
    shift 2
    if ! (cd "$dir" && arj a -2d -y "$archive" "$@" >"$stage/arj.log" 2>&1); then
        cat "$stage/arj.log" >&2
        exit 1
    fi
}

mkdir -p "$stage/dat/supfiles" "$stage/english" "$stage/deutsch"
for build in kvr286-e kvr286-d kvr386-e kvr386-d; do
    cp "$builds/$build" "$stage/dat/$build"
done
dos_text "$root/README.md" "$stage/dat/KAVRIN.DOC"
dos_text "$root/examples/kavrin.cfg" "$stage/dat/kavrin.cfg"
dos_text "$root/install/package/english/readme.txt" "$stage/english/readme.txt"
dos_text "$root/install/package/deutsch/liesmich.txt" "$stage/deutsch/liesmich.txt"

arj_add "$stage/english" "$stage/dat/supfiles/english.arj" readme.txt
arj_add "$stage/deutsch" "$stage/dat/supfiles/deutsch.arj" liesmich.txt

mkdir -p "$out"
rm -f "$out/kavrin.dat"
arj_add "$stage/dat" "$stage/kavrin.dat" kvr286-e kvr286-d kvr386-e kvr386-d KAVRIN.DOC \
    kavrin.cfg supfiles/english.arj supfiles/deutsch.arj
mv "$stage/kavrin.dat" "$out/kavrin.dat"
if [ -n "$installer" ]; then
    cp "$installer" "$out/install"
fi
