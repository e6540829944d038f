#!/usr/bin/env bash
# The settings model against the main window, for long runs by hand: builds the differential test
# in ./build and runs COUNT seeded runs from SEED on (the normal test run makes 2000 from seed 1).
#   scripts/model-differential.sh SEED [COUNT]     (COUNT: 10000 unless given)
# Each run is a fresh window and a fresh model, an image opened and 10 to 30 of the user's actions
# with changes of the file on the disk in between. The runs in which the two differ are reported
# by the field they differ in first, with their seeds; the first run of each field with its
# actions, reduced to the fewest that still differ there (QB_MODEL_SHRINK=0: not reduced).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
fi
seed=$1
count=${2:-10000}
cmake --build build --target test_settings_model -j2
QT_QPA_PLATFORM=offscreen QB_MODEL_SEED="$seed" QB_MODEL_SEQUENCES="$count" \
  build/tests/test_settings_model modelActsAsTheWindow
