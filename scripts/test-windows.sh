#!/usr/bin/env bash
# The Windows stage of the test command: builds the Windows programs and tests
# (scripts/build-windows.sh), runs every test program under Wine (widget tests on Qt's offscreen
# platform, as on Linux) and the editor in a real window under Wine in a virtual X server, then
# prints what passed, what was skipped and why, and what failed.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
bash scripts/build-windows.sh
nice -n 10 cmake --build build-win64 --parallel "$(nproc)"
built=$SECONDS

# A new Wine prefix is made once, before tests start side by side in it.
source scripts/windows/cache.sh
if [ ! -f "$cache/wine/system.reg" ]; then
  bash scripts/windows/wine-run.sh wineboot --init >/dev/null 2>&1 || true
  WINEPREFIX=$cache/wine wineserver -w
fi

status=0
(cd build-win64 && ctest --output-on-failure -j"$(nproc)" --test-output-size-passed 4000000 --output-junit wine-tests.xml) || status=$?
echo "test-windows: build $((built - started)) s, tests under Wine $((SECONDS - built)) s"
python3 scripts/windows/summarize-tests.py build-win64/wine-tests.xml || status=1
exit "$status"
