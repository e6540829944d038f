#!/usr/bin/env bash
# Usage: qt6.sh SOURCE PREFIX
# Builds Debian's Qt base source (qt6-base 6.4.2) in SOURCE as a static Qt for 64-bit Windows and
# installs it into PREFIX. The host tools (moc, rcc, uic) come from Debian's own Qt of the same
# version. Only what the editor and its tests use is built: Core, Gui, Widgets, Test and the
# Windows platform and style plugins.
set -euo pipefail
src=$1 prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$here/../../cmake/mingw-w64-x86_64.cmake
jobs=${QB_JOBS:-$(nproc)}

build=$src/build-win64
rm -rf "$build" && mkdir -p "$build"
cd "$build"
# Options:
# - bundled third-party code only (no pkg-config, nothing from the build machine's /usr);
# - no Qt JPEG plugin: the editor decodes its JPEG with libjpeg-turbo itself, and a program that
#   links two copies of libjpeg's symbols crashes at start;
# - no OpenGL, Direct2D or tablet events (Debian's source leaves out the Wintab header);
#   without Direct2D the DirectWrite 3 font database is not built, so it is switched off too
#   (the platform plugin otherwise still refers to it and the link fails).
nice -n 10 "$src/configure" \
  -prefix "$prefix" -release -static \
  -xplatform win32-g++ -qt-host-path /usr \
  -no-pkg-config -nomake examples -nomake tests \
  -qt-zlib -qt-pcre -qt-libpng -qt-harfbuzz -qt-freetype -no-libjpeg -no-zstd -no-icu \
  -no-opengl -no-direct2d -no-feature-directwrite3 -no-feature-tabletevent -no-feature-vulkan \
  -no-dbus -no-feature-network -no-feature-sql -no-feature-printsupport -no-feature-xml \
  -no-feature-concurrent -no-feature-androiddeployqt \
  -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
     -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >configure.log 2>&1 \
  || { tail -40 configure.log >&2; exit 1; }
nice -n 10 cmake --build . --parallel "$jobs" >build.log 2>&1 || { grep -m20 -B2 -A8 'error' build.log >&2; exit 1; }
cmake --install . >install.log 2>&1
