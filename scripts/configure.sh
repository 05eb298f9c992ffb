#!/usr/bin/env bash
# configure.sh BUILD_DIR [cmake options...]: configures a build folder the first time, and again
# when an option given is not already in its cache; otherwise reuses it as it is.
set -euo pipefail
dir=$1
shift

# Succeeds when every option is a -D whose value the cache of $dir already holds. Any other option,
# or a value cmake keeps in another form (a relative path made absolute), runs cmake again, which
# costs only time.
cached() {
    local def name
    while (($#)); do
        if [[ $1 == -D ]]; then
            (($# >= 2)) || return 1
            def=$2
            shift 2
        elif [[ $1 == -D?* ]]; then
            def=${1#-D}
            shift
        else
            return 1
        fi
        [[ $def == *=* ]] || return 1
        name=${def%%=*}
        QV_NAME=${name%%:*} QV_VALUE=${def#*=} awk '
            index($0, ENVIRON["QV_NAME"] ":") == 1 { sub(/^[^=]*=/, ""); held = $0 == ENVIRON["QV_VALUE"]; exit }
            END { exit !held }' "$dir/CMakeCache.txt" || return 1
    done
}

if [[ ! -f "$dir/build.ninja" ]] || ! cached "$@"; then
    cmake -S "$(dirname "$0")/.." -B "$dir" -G Ninja "$@" >/dev/null
fi
