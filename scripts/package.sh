#!/usr/bin/env bash
# package.sh [BUILD_DIR]: builds Quiravel and its Debian package BUILD_DIR/quiravel_<version>_<arch>.deb
# (default BUILD_DIR: build). Install it with: sudo apt-get install ./build/quiravel_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
"$root/scripts/configure.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "${JOBS:-2}"
rm -f "$build"/quiravel_*.deb
(cd "$build" && cpack -G DEB -B "$build" >/dev/null)
rm -rf "$build/_CPack_Packages"
ls "$build"/quiravel_*.deb
