#!/usr/bin/env bash
# Usage: libjpeg-turbo.sh SOURCE PREFIX
# Builds Debian's libjpeg-turbo source in SOURCE as a static library for 64-bit Windows (with its
# SIMD code, assembled by nasm) and installs it into PREFIX. The libjpeg 6.2 interface, as
# Debian's libjpeg62-turbo-dev gives the Linux build.
set -euo pipefail
src=$1 prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
build=$src/build-win64
log=$src/build-win64.log
{
  nice -n 10 cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/../../cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF \
    -DCMAKE_ASM_NASM_COMPILER=nasm
  nice -n 10 cmake --build "$build" --parallel "${QB_JOBS:-$(nproc)}"
  cmake --install "$build"
} >"$log" 2>&1 || { tail -30 "$log" >&2; exit 1; }
