#!/usr/bin/env bash
# kill-check.sh [BUILD_DIR] [FILES] [KILLS]: crash safety of a rescan. Builds two tablature trees
# of about FILES files (default 20000) that differ in their rows and unreadable files, catalogues
# one, then KILLS times (default 30) starts a rescan with the other tree and kills it (SIGKILL) at
# a random moment. After each kill the catalogue must be exactly one whole scan, the previous one
# or the new one: integrity check, both indexes, row count, folder list, error list and dbinfo all
# of the same tree, and the program's own info and errors commands accept it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
files=${2:-20000}
kills=${3:-30}
cli=$(realpath "$build")/quiravel-cli
[[ -x $cli ]] || { echo "kill-check: $cli is not built" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "kill-check: sqlite3 is missing" >&2; exit 1; }
export LANGUAGE=en

work=$(mktemp -d "${TMPDIR:-/tmp}/quiravel-kill-check-XXXXXX")
trap 'rm -rf "$work"' EXIT
db=$work/tabs.db3

# gp5 FILE TITLE ARTIST ALBUM: a Guitar Pro 5 header (version text, then the size-prefixed title,
# subtitle, artist, album, words and music), written with builtins only.
gp5() {
    local out=$1 fmt='\x18FICHIER GUITAR PRO v5.00\0\0\0\0\0\0' s n l
    for s in "$2" "$2" "$3" "$4" "" ""; do
        printf -v n '\\x%02x' $((${#s} + 1))
        printf -v l '\\x%02x' ${#s}
        fmt+="$n\\0\\0\\0$l$s"
    done
    # shellcheck disable=SC2059 # the format is the file's bytes
    printf "$fmt" >"$out"
}

# A header cut short: an error line of the scan.
broken() {
    printf '\x18FICHIER GUITAR PRO v' >"$1"
}

# Tree a: FILES files in 100 folders and one unreadable file. Tree b: the same files (linked),
# 37 more and a second unreadable file, so its rows, errors and err_count all differ from a's.
start=$SECONDS
for ((d = 0; d < 100; d++)); do mkdir -p "$work/a/$d"; done
for ((i = 0; i < files; i++)); do
    gp5 "$work/a/$((i % 100))/song-$i.gp5" "Song $i" "Artist $((i % 97))" "Album $((i % 31))"
done
broken "$work/a/broken-1.gp5"
cp -al "$work/a" "$work/b"
mkdir -p "$work/b/extra"
for ((i = 0; i < 37; i++)); do gp5 "$work/b/extra/extra-$i.gp5" "Extra $i" "Extra artist" "Extra album"; done
broken "$work/b/broken-2.gp5"
declare -A rows=([a]=$files [b]=$((files + 37))) errors=([a]=1 [b]=2)
echo "kill-check: $((files + 38 + files + 2)) files made in $((SECONDS - start)) s"

q() { sqlite3 -batch -noheader "$db" "$1"; }

fail() {
    echo "kill-check: FAILED after kill $kill: $*" >&2
    exit 1
}

# Which tree the catalogue holds, after checking that every part of it is of that tree.
check() {
    [[ $(q "PRAGMA integrity_check;") == ok ]] || fail "integrity check: $(q 'PRAGMA integrity_check;')"
    [[ $(q "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name);") == ialbum,iartist ]] ||
        fail "indexes: $(q "SELECT name FROM sqlite_master WHERE type = 'index';")"
    local dir tree
    dir=$(q "SELECT group_concat(directory, '|') FROM directories;")
    case $dir in
    "$work/a") tree=a ;;
    "$work/b") tree=b ;;
    *) fail "folder list \"$dir\"" ;;
    esac
    local root=$work/$tree
    [[ $(q "SELECT count(*) FROM tablatures;") == "${rows[$tree]}" ]] ||
        fail "$(q 'SELECT count(*) FROM tablatures;') rows with the folder list of $tree"
    [[ $(q "SELECT count(*) FROM tablatures WHERE substr(filename, 1, ${#root} + 1) <> '$root/';") == 0 ]] ||
        fail "rows of another scan beside the folder list of $tree"
    [[ $(q "SELECT count(*) FROM tablatures INDEXED BY iartist WHERE artist = 'Artist 5';") == \
        $(q "SELECT count(*) FROM tablatures NOT INDEXED WHERE artist = 'Artist 5';") ]] || fail "index iartist"
    [[ $(q "SELECT count(*) FROM errors WHERE substr(filename, 1, ${#root} + 1) = '$root/';") == "${errors[$tree]}" &&
        $(q "SELECT count(*) FROM errors;") == "${errors[$tree]}" ]] || fail "error list with the folder list of $tree"
    [[ $(q "SELECT group_concat(iKey || '=' || CASE WHEN iKey IN ('upd_date', 'upd_time', 'upd_msec') THEN 1 ELSE iValue END) FROM dbinfo;") == \
        "upd_date=1,upd_time=1,upd_msec=1,err_count=${errors[$tree]},db_ver=3" ]] ||
        fail "dbinfo $(q "SELECT group_concat(iKey || '=' || iValue) FROM dbinfo;") with the folder list of $tree"
    "$cli" info --db "$db" >/dev/null || fail "info refuses the catalogue"
    [[ $("$cli" errors --db "$db" | wc -l) == "${errors[$tree]}" ]] || fail "errors command"
    echo "$tree"
}

kill=0
"$cli" scan --db "$db" "$work/a" >/dev/null
[[ $(check) == a ]] || fail "the first scan"
# A whole rescan, timed: the kills fall within its time.
start=$(date +%s%N)
"$cli" scan --db "$db" "$work/b" >/dev/null
scanMs=$((($(date +%s%N) - start) / 1000000))
held=$(check)
[[ $held == b ]] || fail "the first rescan"
window=$scanMs
echo "kill-check: a rescan of $((files + 39)) files takes $scanMs ms; killing $kills rescans within $window ms"

before=0 after=0 finished=0
start=$SECONDS
for ((kill = 1; kill <= kills; kill++)); do
    other=$([[ $held == a ]] && echo b || echo a)
    delay=$(((RANDOM * 32768 + RANDOM) % (window + 1)))
    "$cli" scan --db "$db" "$work/$other" >/dev/null 2>&1 &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -KILL "$pid" 2>/dev/null || true
    status=0
    { wait "$pid"; } 2>/dev/null || status=$?
    now=$(check)
    if ((status == 0)); then
        [[ $now == "$other" ]] || fail "a finished scan of $other left $now"
        finished=$((finished + 1))
    elif ((status == 137)); then
        [[ $now == "$held" ]] && before=$((before + 1)) || after=$((after + 1))
    else
        fail "the rescan ended with status $status"
    fi
    held=$now
done
echo "kill-check: $kills kills in $((SECONDS - start)) s: $before before the commit (previous catalogue kept)," \
    "$after after it (new catalogue), $finished scans finished before their kill; every catalogue whole"
