#!/usr/bin/env bash
# settings-kill-check.sh [BUILD_DIR] [KILLS]: crash safety of the settings save at exit. Starts the
# program (offscreen) on the settings of a first run, lets it close its window, and kills it
# (SIGKILL) KILLS times (default 40) at a random moment of its exit. After each kill config.ini must
# be byte for byte either the earlier file or the whole new one that an uninterrupted exit writes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
kills=${2:-40}
prog=$(realpath "$build")/quiravel
[[ -x $prog ]] || { echo "settings-kill-check: $prog is not built" >&2; exit 1; }
command -v inotifywait >/dev/null || { echo "settings-kill-check: inotifywait is missing" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quiravel-settings-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data LANGUAGE=en
dir=$XDG_CONFIG_HOME/Quiravel
mkdir -p "$dir" "$XDG_DATA_HOME"
config=$dir/config.ini

mkdir "$work/tabs"
printf 'not a tablature' >"$work/tabs/broken.gp5"
"$(dirname "$prog")/quiravel-cli" scan --db "$work/tabs.db3" "$work/tabs" >/dev/null 2>&1 || true
[[ -f $work/tabs.db3 ]] || { echo "settings-kill-check: no catalogue made" >&2; exit 1; }

# A first run's file: no version keys, so the engines come from default.ini and are written at this
# exit, and a large section of another writer's, so that the save takes long enough to be hit.
{
    printf '[Lang]\nLanguage=en\n[Main]\nDatabaseName=%s/tabs.db3\n[Notes]\n' "$work"
    for ((i = 0; i < 30000; i++)); do
        printf 'Note%d=%0100d\n' "$i" "$i"
    done
} >"$work/old.ini"

run() {
    "$prog" --screenshot "$work/shot.png" >/dev/null 2>&1
}

cp "$work/old.ini" "$config"
run || true
cp "$config" "$work/new.ini"
grep -q '^ConfigVer=1' "$work/new.ini" && grep -q '^Item_2_AllURL=' "$work/new.ini" ||
    { echo "settings-kill-check: an uninterrupted exit did not save the settings" >&2; exit 1; }

old=0 new=0 finished=0
for ((k = 1; k <= kills; k++)); do
    cp "$work/old.ini" "$config"
    # The window closes, and the settings are saved, right after its picture is written: the kill
    # falls at a random moment of the exit that follows. The watch is in place before the start.
    rm -f "$work/shot.png"
    timeout 30 inotifywait -e close_write --include 'shot\.png' "$work" >/dev/null 2>"$work/watch" &
    watch=$!
    for ((tries = 0; tries < 1000; tries++)); do
        grep -q 'Watches established' "$work/watch" && break
        sleep 0.01
    done
    ((tries < 1000)) || { echo "settings-kill-check: inotifywait did not start" >&2; exit 1; }
    "$prog" --screenshot "$work/shot.png" >/dev/null 2>&1 &
    pid=$!
    wait "$watch" || { echo "settings-kill-check: the window did not close in kill $k" >&2; exit 1; }
    delay=$((RANDOM % 120))
    sleep "$(printf '0.%03d' "$delay")"
    if kill -KILL "$pid" 2>/dev/null; then :; else finished=$((finished + 1)); fi
    wait "$pid" 2>/dev/null || true
    if cmp -s "$config" "$work/old.ini"; then
        old=$((old + 1))
    elif cmp -s "$config" "$work/new.ini"; then
        new=$((new + 1))
    else
        cp "$config" "$work/../settings-kill-check-bad.ini" 2>/dev/null || true
        echo "settings-kill-check: FAILED after kill $k ($delay ms after the window closed): config.ini is neither" \
            "the earlier file nor the new one" >&2
        exit 1
    fi
done

# A later exit clears what the killed saves left behind.
cp "$work/old.ini" "$config"
run || true
leftovers=$(find "$dir" -name '.config.ini.part-*' | wc -l)
((leftovers == 0)) || { echo "settings-kill-check: $leftovers temporary files left" >&2; exit 1; }
cmp -s "$config" "$work/new.ini" || { echo "settings-kill-check: the last exit saved another file" >&2; exit 1; }
echo "settings-kill-check: $kills kills 0-119 ms after the window closed: $old left the earlier file, $new the whole" \
    "new one ($finished of them after the program had ended); never anything else"
