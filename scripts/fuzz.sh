#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in ./build-fuzz and runs each for the given time.
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]   (targets: lines hex checksum open)
# Each target starts from its seeds in fuzz/corpus/<target>/ and grows its working corpus in
# build-fuzz/corpus/<target>/. An input that breaks a check is written to
# fuzz/regressions/<target>/, which the normal test run replays (test_fuzz_replay); the run
# then stops with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(lines hex checksum open); fi

# One build at a time: several fuzz runs may be started side by side.
mkdir -p build-fuzz
(
  flock 9
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQB_FUZZ=ON -DQB_BUILD_TESTS=OFF -DQB_BUILD_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")
) 9>build-fuzz/.build.lock

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/sanitizers/lsan.supp:print_suppressions=0"
status=0
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "fuzz/regressions/$t"
  echo "== fuzz_$t for ${seconds}s"
  if ! "build-fuzz/fuzz/fuzz_$t" "build-fuzz/corpus/$t" "fuzz/corpus/$t" \
      -dict=fuzz/image.dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="fuzz/regressions/$t/" -print_final_stats=1 2>"build-fuzz/fuzz_$t.log"; then
    status=1
    echo "fuzz_$t found a failing input (fuzz/regressions/$t/); its log: build-fuzz/fuzz_$t.log" >&2
  fi
  grep -E "^stat::number_of_executed_units|^Done [0-9]+ runs" "build-fuzz/fuzz_$t.log" || true
done
exit "$status"
