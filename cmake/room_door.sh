#!/bin/sh
# The room's door, checked on the objects: the room (the roads to the card networks and the
# membership service) is reached only through the journal, so no object outside the two may use a
# symbol the room defines, nor a name of the journal's inside (journal::inner), nor define one of
# them again. Whatever way a call is written (a call, a function pointer, std::invoke, a lambda,
# a prototype written by hand), its object names the symbol.
#
#   room_door.sh symbols OUT ROOM_ARCHIVE JOURNAL_ARCHIVE   the guarded symbols, one a line
#   room_door.sh check SYMBOLS WHAT FILE...                 fails naming each use in FILE...
#                                                           (objects or archives of WHAT)
#   room_door.sh link SYMBOLS WHAT LINKER ARGS...           checks the objects on the linker's
#                                                           command line, then links
set -e
mode=$1
shift
case $mode in
symbols)
    out=$1 room=$2 journal=$3
    # Strong definitions only: inline functions and templates the room instantiates are everybody's.
    {
        nm -g -P --defined-only "$room" | awk '$2 ~ /^[TDBRGSi]$/ { print $1 }'
        nm -g -P --defined-only "$journal" | awk '$2 ~ /^[TDBRGSi]$/ && $1 ~ /^_ZN7journal5inner/ { print $1 }'
    } | sort -u >"$out.tmp"
    mv "$out.tmp" "$out"
    ;;
check)
    syms=$1 what=$2
    shift 2
    # nm -P prints "file: symbol type [value size]": the symbol is the second field.
    bad=$(nm -A -P -g "$@" | awk 'NR == FNR { guarded[$1] = 1; next } ($2 in guarded) { print $1 " " $2 " " $3 }' "$syms" -)
    if [ -n "$bad" ]; then
        echo "The room is reached only through the journal: $what uses what the room defines:" >&2
        echo "$bad" | while read -r file sym type; do
            case $type in
            U) how="uses" ;;
            *) how="defines again" ;;
            esac
            echo "  $file $how $(echo "$sym" | c++filt)" >&2
        done
        exit 1
    fi
    ;;
link)
    syms=$1 what=$2
    shift 2
    objects=
    for arg in "$@"; do
        case $arg in
        *.o) objects="$objects $arg" ;;
        esac
    done
    if [ -n "$objects" ]; then
        # shellcheck disable=SC2086
        sh "$0" check "$syms" "$what" $objects
    fi
    exec "$@"
    ;;
*)
    echo "room_door.sh: symbols, check or link" >&2
    exit 2
    ;;
esac
