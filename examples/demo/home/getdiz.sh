#!/bin/sh
# The demo's unpacker of description files: getdiz.sh ARCHIVE DIRECTORY NAME...
# extracts from a ZIP (with unzip) or an ARJ (with arj) the members called NAME, in
# any case, into DIRECTORY, and nothing else. An archive that holds none of them is no
# failure: level 0, and DIRECTORY stays empty. A damaged archive ends with the
# unpacker's level; a file of another extension, or too few arguments, with 8.
# Every name stays one argument: nothing here is read by the shell a second time.
# arj crashes when it is started without PATH in its environment (as from a job
# started with an empty one): the shell's own search path is handed on.
export PATH
[ "$#" -ge 3 ] || exit 8
archive=$1
dir=$2
shift 2
# A path that begins with "-" would be read as an option.
case "$archive" in -*) archive=./$archive ;; esac
case "$dir" in -*) dir=./$dir ;; esac
case "$dir" in */) ;; *) dir=$dir/ ;; esac
case "$archive" in
    *.[Zz][Ii][Pp])
        # -C matches the names in any case, -j leaves out the members' directories.
        # Level 11: none of the names is in the archive (those it holds are extracted).
        unzip -C -j -o -qq "$archive" "$@" -d "$dir"
        level=$?
        [ "$level" -eq 11 ] && exit 0
        exit "$level"
        ;;
    *.[Aa][Rr][Jj])
        # arj matches names by case: each is asked for as given and in upper case, the
        # form of archives made on DOS. Level 1: none of them is in the archive.
        count=$#
        for name do
            set -- "$@" "$name" "$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]')"
        done
        shift "$count"
        arj e -y "$archive" "$dir" "$@" >/dev/null
        level=$?
        [ "$level" -eq 1 ] && exit 0
        exit "$level"
        ;;
esac
exit 8
