#!/usr/bin/env bash
# ./test.sh: installs what is missing, builds, runs every test: the normal build, the core with
# AddressSanitizer and UndefinedBehaviorSanitizer, the thread tests with ThreadSanitizer, and a short
# run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
export CTEST_OUTPUT_ON_FAILURE=1
FUZZ_SECONDS=${FUZZ_SECONDS:-30}

echo "== build"
scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel 2
echo "== tests"
ctest --test-dir build --parallel 2 --timeout 600
echo "== Excel exports opened in LibreOffice"
scripts/check-xls.sh build
echo "== the Debian package: validators, lintian, the installed programs"
scripts/check-package.sh build
echo "== rescans killed at random moments leave a whole catalogue"
scripts/kill-check.sh build 2000 10
echo "== settings saves killed at random moments leave the earlier or the whole new file"
scripts/settings-kill-check.sh build 10

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/configure.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_GUI=OFF -DQV_BUILD_BENCH=OFF
cmake --build build-asan --parallel 2
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --parallel 2 --timeout 900 --label-exclude gui

echo "== thread tests under ThreadSanitizer"
scripts/configure.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TSAN=ON -DQV_BUILD_GUI=OFF -DQV_BUILD_BENCH=OFF
cmake --build build-tsan --parallel 2 --target thread_tests
# Qt is not built with ThreadSanitizer; tests/tsan.supp says which of its hand-overs are taken on trust.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
    ctest --test-dir build-tsan --parallel 2 --timeout 900 --label-regex threads

echo "== fuzz targets (${FUZZ_SECONDS}s each)"
CC=clang CXX=clang++ scripts/configure.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON \
    -DQV_BUILD_GUI=OFF -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
cmake --build build-fuzz --parallel 2
scripts/fuzz.sh build-fuzz "$FUZZ_SECONDS"
echo "== all tests passed"
