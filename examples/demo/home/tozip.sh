#!/bin/sh
# The demo's repacker: converts an ARJ archive into a ZIP of the same base name with
# arj and zip and removes the ARJ; a ZIP stays as it is. Exit level 8: not an archive
# it can convert. arj crashes when it is started without PATH in its environment (as
# from a job started with an empty one): the shell's own search path is handed on.
export PATH
f="$1"; d=$(dirname "$f"); b=$(basename "$f"); base=${b%%.*}
case "$b" in
    *.zip|*.ZIP) exit 0 ;;
    *.arj|*.ARJ) ;;
    *) exit 8 ;;
esac
w=$(mktemp -d) || exit 9
(cd "$w" && arj e -y "$f" >/dev/null) || { rm -rf "$w"; exit 8; }
(cd "$w" && zip -q -9 "$d/$base.zip" ./*) || { rm -rf "$w"; exit 7; }
rm -rf "$w"
rm -f "$f"
