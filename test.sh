#!/usr/bin/env bash
# ./test.sh [STAGE...]: installs what is missing, builds, and runs the stages named, or every stage in
# this order: the normal build's tests (tests), Excel exports opened in LibreOffice (xls), the Debian
# package (package), rescans (kill-check) and settings saves (settings-kill-check) killed at random
# moments, the core with AddressSanitizer and UndefinedBehaviorSanitizer (asan), the thread tests
# with ThreadSanitizer (tsan), and a short run of each fuzz target (fuzz).
set -euo pipefail
cd "$(dirname "$0")"
STAGES=(tests xls package kill-check settings-kill-check asan tsan fuzz)
export CTEST_OUTPUT_ON_FAILURE=1
FUZZ_SECONDS=${FUZZ_SECONDS:-30}

usage() {
    echo "usage: ./test.sh [STAGE...]   stages, all of them by default: ${STAGES[*]}"
}

# The normal build, which the first five stages use; built once per run.
built=false
build() {
    $built && return
    echo "== build"
    scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build --parallel 2
    built=true
}

stage_tests() {
    build
    echo "== tests"
    ctest --test-dir build --parallel 2 --timeout 600
}

stage_xls() {
    build
    echo "== Excel exports opened in LibreOffice"
    scripts/check-xls.sh build
}

stage_package() {
    build
    echo "== the Debian package: validators, lintian, the installed programs"
    scripts/check-package.sh build
}

stage_kill_check() {
    build
    echo "== rescans killed at random moments leave a whole catalogue"
    scripts/kill-check.sh build 2000 10
}

stage_settings_kill_check() {
    build
    echo "== settings saves killed at random moments leave the earlier or the whole new file"
    scripts/settings-kill-check.sh build 10
}

stage_asan() {
    echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    scripts/configure.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_GUI=OFF -DQV_BUILD_BENCH=OFF
    cmake --build build-asan --parallel 2
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --parallel 2 --timeout 900 --label-exclude gui
}

stage_tsan() {
    echo "== thread tests under ThreadSanitizer"
    scripts/configure.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TSAN=ON -DQV_BUILD_GUI=OFF -DQV_BUILD_BENCH=OFF
    cmake --build build-tsan --parallel 2 --target thread_tests
    # Qt is not built with ThreadSanitizer; tests/tsan.supp says which of its hand-overs are taken on trust.
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
        ctest --test-dir build-tsan --parallel 2 --timeout 900 --label-regex threads
}

stage_fuzz() {
    echo "== fuzz targets (${FUZZ_SECONDS}s each)"
    CC=clang CXX=clang++ scripts/configure.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON \
        -DQV_BUILD_GUI=OFF -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
    cmake --build build-fuzz --parallel 2
    scripts/fuzz.sh build-fuzz "$FUZZ_SECONDS"
}

if [[ ${1-} == -h || ${1-} == --help ]]; then
    usage
    exit 0
fi
selected=("${STAGES[@]}")
(($#)) && selected=("$@")
for stage in "${selected[@]}"; do
    if [[ " ${STAGES[*]} " != *" $stage "* ]]; then
        echo "unknown stage: $stage" >&2
        usage >&2
        exit 2
    fi
done

scripts/deps.sh
for stage in "${selected[@]}"; do
    "stage_${stage//-/_}"
done
if (($#)); then
    echo "== passed: ${selected[*]}"
else
    echo "== all tests passed"
fi
