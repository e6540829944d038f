#!/usr/bin/env bash
# Usage: googletest.sh SOURCE PREFIX
# Builds GoogleTest and GoogleMock (Debian's source in SOURCE) as static libraries for 64-bit
# Windows and installs them, with their CMake package files, into PREFIX.
set -euo pipefail
src=$1 prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
build=$(mktemp -d)
log=$build.log
{
  nice -n 10 cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/../../cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
  nice -n 10 cmake --build "$build" --parallel "${QB_JOBS:-$(nproc)}"
  cmake --install "$build"
} >"$log" 2>&1 || { tail -30 "$log" >&2; exit 1; }
rm -rf "$build" "$log"
