#!/usr/bin/env bash
# Builds the Windows program on this Debian machine: quillbrook4.exe and quillbrook-eep.exe,
# each one static file that needs only Windows' own
# DLLs, packed with a read-me into dist/quillbrook4-<version>-win64.zip (unpack and run) and into
# the Windows Installer package dist/quillbrook4-<version>-win64.msi (scripts/windows/make-msi.sh).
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

source scripts/windows/cache.sh
bash scripts/setup.sh
mapfile -t missing < <(win_missing_packages)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "build-windows: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

mkdir -p "$cache"

# dependency NAME UPSTREAM_VERSION SOURCE RECIPE: prints the prefix of NAME built for Windows
# (win_prefix), building it first unless the cache has it. An interrupted build starts again from
# the beginning. The time a build took here is kept in the cache (timings/NAME), so that the test
# command can say how long a new build would take on this machine.
dependency() {
  local name=$1 version=$2 source=$3 recipe=$4
  local prefix
  prefix=$(win_prefix "$name" "$version" "$recipe")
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
    mkdir -p "$cache/timings"
    echo $((SECONDS - started)) >"$cache/timings/$name"
    echo "build-windows: $name built in $((SECONDS - started)) s" >&2
  fi
  echo "$prefix"
}

declare -A prefix_of
mapfile -t dependencies < <(win_dependencies)
for line in "${dependencies[@]}"; do
  read -r name version source recipe <<<"$line"
  prefix_of[$name]=$(dependency "$name" "$version" "$source" "$recipe")
done
$deps_only && exit 0

# The cross build: the programs and, for scripts/test-windows.sh, the tests, which CTest runs
# under Wine.
export QB_WIN_PREFIXES="${prefix_of[qt6]};${prefix_of[libjpeg-turbo]};${prefix_of[googletest]}"
build=build-win64
nice -n 10 cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DQB_WIN_PREFIXES="$QB_WIN_PREFIXES" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release -DQB_BUILD_BENCH=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/windows/wine-run.sh" >/dev/null
nice -n 10 cmake --build "$build" --parallel "${QB_JOBS:-$(nproc)}" --target quillbrook4 quillbrook-eep

tool=$build/src/tools/quillbrook_eep
programs=("$build/quillbrook4.exe" "$tool/quillbrook-eep.exe")
# Each program must need nothing but Windows' own DLLs.
for exe in "${programs[@]}"; do
  foreign=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | grep -Ei '^(lib|qt)' || true)
  if [ -n "$foreign" ]; then
    echo "build-windows: $exe needs DLLs that Windows does not have: $foreign" >&2
    exit 1
  fi
done

# The release archive and the installer: the programs and the read-me (UTF-8 with byte-order
# mark, CR LF, as Windows' editor needs them).
version=$(cat "$build/version.txt")
zip=dist/quillbrook4-$version-win64.zip
msi=dist/quillbrook4-$version-win64.msi
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "${programs[@]}" "$stage/"
bash scripts/windows/readme.sh "$version" "$stage/LIESMICH-README.txt"
mkdir -p dist
rm -f "$zip"
(cd "$stage" && zip -q -X -9 "$root/$zip" quillbrook4.exe quillbrook-eep.exe LIESMICH-README.txt)
echo "build-windows: $zip ($(du -k "$zip" | cut -f1) KiB)"
bash scripts/windows/make-msi.sh "$stage" "$version" "$msi"
echo "build-windows: $msi ($(du -k "$msi" | cut -f1) KiB)"
