#!/usr/bin/env bash
# The test command: sets up a Debian 12 machine, builds everything and runs every test, in stages:
#   Set-up      scripts/setup.sh: every package that building and testing need
#   Build       scripts/build.sh: the editor, the tool, the tests and benchmarks in ./build
#   Tests       every test in ./build (CTest): unit and widget tests, the fuzz seeds, the
#               end-to-end runs in a virtual desktop, the Debian package
#   Sanitizers  the whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer in
#               ./build-asan (scripts/test-sanitizers.sh)
#   Windows     the Windows programs and tests, run under Wine (scripts/test-windows.sh); a machine
#               that has not built Qt for Windows before builds it first (half an hour on 2 cores,
#               kept in ~/.cache/quillbrook4-win64 for later runs)
# Before each stage a line names it with the time so far; before the Windows stage, a line says
# whether its toolchain is cached or built now and about how long that takes here. At the end a
# summary lists every stage with its time and its test programs passed, failed and skipped.
#
# Usage: scripts/test.sh [--no-windows]
#   --no-windows  the Linux stages only, for quick turns while developing (CI runs everything)
#
# A failing set-up or build ends the run (nothing after it could work); failing tests do not, so
# that one run shows every failure. The exit status is 0 only when every stage passed.
set -euo pipefail
cd "$(dirname "$0")/.."

windows=true
for arg in "$@"; do
  case $arg in
    --no-windows) windows=false ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "test.sh: unknown option $arg (see --help)" >&2; exit 2 ;;
  esac
done

started=$SECONDS
stages=$(mktemp)
trap 'rm -f "$stages"' EXIT
total=4; $windows && total=5
number=0

clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

# stage NAME DESCRIPTION REPORT COMMAND...: runs one stage; REPORT is the CTest JUnit report it
# writes (removed first, so that a stage that ends early shows no old counts).
stage() {
  local name=$1 description=$2 report=$3
  shift 3
  number=$((number + 1))
  echo
  echo "== test.sh [$number/$total] $name: $description (time so far $(clock $((SECONDS - started))))"
  [ -n "$report" ] && rm -f "$report"
  local began=$SECONDS result=passed
  "$@" || result=failed
  printf '%s\t%s\t%s\t%s\n' "$name" $((SECONDS - began)) "$result" "$report" >>"$stages"
  [ "$result" = passed ]
}

# not_run NAME REASON: a stage that this run leaves out.
not_run() { printf '%s\t\t%s\t\n' "$1" "$2" >>"$stages"; }

summary() {
  local status=0
  python3 scripts/test-summary.py "$stages" $((SECONDS - started)) || status=$?
  exit "$status"
}

linux_tests() { (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --output-junit tests.xml); }

# What the run does and about how long it takes (measured on a 2-core machine, docs/performance.md).
if $windows; then
  source scripts/windows/cache.sh
  if win_missing | grep -q '^qt6 '; then
    windows_note="the Windows stage about 40 min more, since it builds Qt for Windows first (once)"
  else
    windows_note="the Windows stage about 7 min more (its toolchain is cached)"
  fi
  echo "test.sh: stages Set-up, Build, Tests, Sanitizers, Windows."
else
  windows_note="no Windows stage (--no-windows)"
  echo "test.sh: stages Set-up, Build, Tests, Sanitizers."
fi
echo "  About 11 min for the Linux stages on a 2-core machine (13 min when the packages are new); $windows_note."

if ! stage Set-up "the Debian packages for building and testing" "" bash scripts/setup.sh; then
  not_run Build "the set-up failed"; not_run Tests "the set-up failed"; not_run Sanitizers "the set-up failed"
  $windows && not_run Windows "the set-up failed"
  summary
fi
if ! stage Build "the editor, the tool, tests and benchmarks in build/" "" bash scripts/build.sh; then
  not_run Tests "the build failed"; not_run Sanitizers "the build failed"
  $windows && not_run Windows "the build failed"
  summary
fi
stage Tests "every test in build/, the end-to-end runs included" build/tests.xml linux_tests || true
stage Sanitizers "the tests again with AddressSanitizer and UBSan, in build-asan/" build-asan/sanitizer-tests.xml \
  bash scripts/test-sanitizers.sh || true
if $windows; then
  echo
  bash scripts/windows/toolchain-status.sh
  stage Windows "the Windows programs and tests, under Wine (build-win64/)" build-win64/wine-tests.xml \
    bash scripts/test-windows.sh || true
else
  not_run Windows "--no-windows"
fi
summary
