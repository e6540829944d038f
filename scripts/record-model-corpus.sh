#!/usr/bin/env bash
# Records the corpus that the corpus replay (test_settings_corpus) makes again on the settings
# model and on the main window: builds the differential test in ./build, runs COUNT of its seeded
# runs from SEED on, and, when the model and the window agreed in every one, writes what the
# window did (each action, the state after it and at each message box, the files it wrote) to
# tests/records/corpus/sequences.qz. The corpus replay then checks the new corpus.
#   scripts/record-model-corpus.sh [SEED [COUNT]]     (SEED 2001 and COUNT 1500 unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 2 ]; then
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
fi
seed=${1:-2001}
count=${2:-1500}
corpus=tests/records/corpus/sequences.qz
mkdir -p "$(dirname "$corpus")"
cmake --build build --target test_settings_model test_settings_corpus -j2
# Written beside the corpus first, so that a failing run leaves the old corpus as it was.
new=$corpus.new
rm -f "$new"
QT_QPA_PLATFORM=offscreen QB_MODEL_SEED="$seed" QB_MODEL_SEQUENCES="$count" QB_MODEL_RECORD="$PWD/$new" \
  build/tests/test_settings_model modelActsAsTheWindow
mv "$new" "$corpus"
QT_QPA_PLATFORM=offscreen build/tests/test_settings_corpus
ls -l "$corpus"
