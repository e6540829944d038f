#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs all tests, then runs them again in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer (scripts/test-sanitizers.sh), and
# last the Windows build's tests under Wine (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
bash scripts/test-sanitizers.sh
bash scripts/test-windows.sh
