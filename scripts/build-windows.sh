#!/usr/bin/env bash
# Builds the Windows program on this Debian machine: quillbrook4.exe, quillbrook-eep.exe and the
# tool's helper for set, quillbrook-eep-set.exe, each one static file that needs only Windows' own
# DLLs, packed with a read-me into dist/quillbrook4-<version>-win64.zip.
#
# Usage: scripts/build-windows.sh [--deps-only]
#
# Idempotent. Qt, libjpeg-turbo and GoogleTest for Windows are built from Debian's source
# packages once and kept in ~/.cache/quillbrook4-win64 (QB_WIN_CACHE overrides it), each under a
# name made of its version and a hash of the recipe that built it, so only a fresh machine (or a
# changed recipe) pays for them. The cross build itself lives in ./build-win64.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
deps_only=false
[ "${1:-}" = "--deps-only" ] && deps_only=true

# Packages for the Windows stage only; a plain Linux setup (scripts/setup.sh) does not need them.
WIN_PACKAGES=(
  g++-mingw-w64-x86-64-posix nasm  # the cross compiler; libjpeg-turbo's SIMD code
  dpkg-dev debian-archive-keyring   # apt-get source
  zip                               # the release archive
  wine wine64 fonts-wine xvfb xauth # running the programs and the tests (Wine's own fonts)
)
bash scripts/setup.sh
missing=()
for p in "${WIN_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "build-windows: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

source scripts/windows/cache.sh
mkdir -p "$cache"

# dependency NAME UPSTREAM_VERSION SOURCE RECIPE: prints the prefix of NAME built for Windows,
# building it first unless the cache has it. SOURCE is a Debian source package fetched with
# apt-get source, or a folder that holds the source already. The prefix counts only once its
# recipe has finished (.complete), so an interrupted build starts again from the beginning.
dependency() {
  local name=$1 version=$2 source=$3 recipe=$4
  local key prefix
  key=$(cat "$recipe" cmake/mingw-w64-x86_64.cmake | sha256sum | cut -c1-12)
  prefix=$cache/$name-$version-$key
  if [ ! -f "$prefix/.complete" ]; then
    local started=$SECONDS
    echo "build-windows: building $name $version for Windows (once; cached in $prefix)" >&2
    rm -rf "$prefix" "$cache/src/$name"
    if [ -d "$source" ]; then
      bash "$recipe" "$source" "$prefix" >&2
    else
      mkdir -p "$cache/src"
      bash scripts/windows/fetch-source.sh "$source" "$version" "$cache/src/$name" >&2
      bash "$recipe" "$cache/src/$name" "$prefix" >&2
      rm -rf "$cache/src/$name"
    fi
    # Older builds of the same library (another version or recipe) are of no further use.
    find "$cache" -maxdepth 1 -name "$name-*" ! -name "$(basename "$prefix")" -exec rm -rf {} +
    touch "$prefix/.complete"
    echo "build-windows: $name built in $((SECONDS - started)) s" >&2
  fi
  echo "$prefix"
}

jpeg_prefix=$(dependency libjpeg-turbo 2.1.5 libjpeg-turbo scripts/windows/libjpeg-turbo.sh)
# GoogleTest's source comes with libgtest-dev, which the Linux build installs anyway.
gtest_version=$(dpkg-query -W -f='${Version}' libgtest-dev); gtest_version=${gtest_version%%-*}
gtest_prefix=$(dependency googletest "$gtest_version" /usr/src/googletest scripts/windows/googletest.sh)
qt_prefix=$(dependency qt6 6.4.2 qt6-base scripts/windows/qt6.sh)
$deps_only && exit 0

# The cross build: the programs and, for scripts/test-windows.sh, the tests, which CTest runs
# under Wine.
export QB_WIN_PREFIXES="$qt_prefix;$jpeg_prefix;$gtest_prefix"
build=build-win64
nice -n 10 cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DQB_WIN_PREFIXES="$QB_WIN_PREFIXES" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release -DQB_BUILD_BENCH=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/windows/wine-run.sh" >/dev/null
nice -n 10 cmake --build "$build" --parallel "${QB_JOBS:-$(nproc)}" --target quillbrook4 quillbrook-eep quillbrook-eep-set

tool=$build/src/tools/quillbrook_eep
programs=("$build/quillbrook4.exe" "$tool/quillbrook-eep.exe" "$tool/quillbrook-eep-set.exe")
# Each program must need nothing but Windows' own DLLs.
for exe in "${programs[@]}"; do
  foreign=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | grep -Ei '^(lib|qt)' || true)
  if [ -n "$foreign" ]; then
    echo "build-windows: $exe needs DLLs that Windows does not have: $foreign" >&2
    exit 1
  fi
done

# The release archive: both programs and the read-me (CR LF, as Windows' editors expect).
version=$(cat "$build/version.txt")
zip=dist/quillbrook4-$version-win64.zip
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "${programs[@]}" "$stage/"
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' data/windows-readme.txt >"$stage/LIESMICH-README.txt"
mkdir -p dist
rm -f "$zip"
(cd "$stage" && zip -q -X -9 "$root/$zip" quillbrook4.exe quillbrook-eep.exe quillbrook-eep-set.exe LIESMICH-README.txt)
echo "build-windows: $zip ($(du -k "$zip" | cut -f1) KiB)"
