#!/usr/bin/env bash
# Installs every Debian 12 package that building, running, testing and benchmarking the
# editor needs. Idempotent: when everything is present it only checks and returns.
#
# Usage: scripts/setup.sh [--run]
#   --run  only what building and running the editor and quillbrook-eep needs (scripts/run.sh):
#          a first start need not wait for the compilers, tools and fonts of the tests.
set -euo pipefail

RUN_PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  # Qt's German words for the standard dialogs
  qt6-translations-l10n
  libjpeg62-turbo-dev
  # a save keeps the file's access control list
  libacl1-dev
  # the font the editor's controls are measured and drawn with
  fonts-liberation2
)
TEST_PACKAGES=(
  make libqt6test6
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # real-window tests and screenshots
  xvfb xauth xdotool x11-utils libx11-dev imagemagick fonts-dejavu-core
  at-spi2-core python3 python3-pyatspi dbus dbus-x11
  # packaging, and the image type with the desktop entry checked as a desktop sees them
  dpkg-dev file shared-mime-info xdg-utils libfile-mimeinfo-perl desktop-file-utils
  # benchmark of quillbrook-eep check beside srec_cat
  srecord
  # instruction budgets of the test command (callgrind), system calls counted by hand (strace)
  valgrind strace
  # the README's fleets beyond one machine, run by the runners administrators use
  ansible-core parallel
  # ACLs, extended attributes, file flags and capabilities set and read by the save tests; a FUSE
  # file system without unnamed temporary files for the save test that needs one
  acl attr e2fsprogs libcap2-bin bindfs
)

PACKAGES=("${RUN_PACKAGES[@]}")
[ "${1:-}" = "--run" ] || PACKAGES+=("${TEST_PACKAGES[@]}")

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
