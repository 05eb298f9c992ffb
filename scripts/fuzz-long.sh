#!/usr/bin/env bash
# fuzz-long.sh BUILD_DIR [SECONDS]: runs every fuzz target of BUILD_DIR (see ./test.sh for the
# build-fuzz configuration) for SECONDS each (default 600) with inputs up to 1 MiB, seeded from
# fuzz/seeds/<target> and the fixture files of the target's formats under tests/; prints the
# executions per target. The corpus grows in BUILD_DIR/corpus-long/<target> from run to run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: fuzz-long.sh BUILD_DIR [SECONDS]}
seconds=${2:-600}
shopt -s nullglob

# The file name patterns each target reads.
declare -A patterns=(
    [fuzz_gp]='*.gtp *.gp3 *.gp4 *.gp5'
    [fuzz_gpx]='*.gpx'
    [fuzz_gp7]='*.gp'
    [fuzz_ptb]='*.ptb'
    [fuzz_tg]='*.tg'
    [fuzz_tef]='*.tef'
)

targets=("$dir"/fuzz_*)
[[ ${#targets[@]} -gt 0 ]] || { echo "no fuzz targets in $dir" >&2; exit 2; }
printf '%-10s %15s %9s\n' target executions seconds
for target in "${targets[@]}"; do
    [[ -x $target && -f $target ]] || continue
    name=$(basename "$target")
    corpus="$dir/corpus-long/$name"
    fixtures="$dir/fixtures-long/$name"
    mkdir -p "$corpus" "$fixtures"
    # libFuzzer takes folders as seeds; single fixture files are gathered into one.
    if [[ -n ${patterns[$name]:-} ]]; then
        read -ra globs <<<"${patterns[$name]}"
        find_args=()
        for glob in "${globs[@]}"; do
            find_args+=(${find_args[@]:+-o} -iname "$glob")
        done
        find "$root/tests" -type f \( "${find_args[@]}" \) -exec cp -t "$fixtures" {} + 2>/dev/null || true
    fi
    seeds=("$fixtures")
    [[ -d "$root/fuzz/seeds/$name" ]] && seeds+=("$root/fuzz/seeds/$name")
    log="$dir/$name.long.log"
    start=$SECONDS
    "$target" -max_total_time="$seconds" -max_len=1048576 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$corpus" "${seeds[@]}" >"$log" 2>&1 || {
        echo "$name failed; the end of $log:" >&2
        tail -40 "$log" >&2
        exit 1
    }
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    printf '%-10s %15s %9s\n' "$name" "${runs:-?}" "$((SECONDS - start))"
done
