#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the editor and starts it: the quickest way to a first
# window. It installs and builds only what running the editor needs (scripts/setup.sh --run; the
# editor and quillbrook-eep, in Release, in ./build-run), so the tests, benchmarks and fuzz
# targets are neither built here nor slowed down: they live in ./build (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --run
echo "run.sh: building quillbrook4 and quillbrook-eep in build-run/ (Release; some minutes the first time, seconds later)"
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DQB_BUILD_TESTS=OFF -DQB_BUILD_BENCH=OFF >/dev/null
cmake --build build-run -j"$(nproc)" --target quillbrook4 quillbrook-eep
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "quillbrook4: no display found (DISPLAY is not set)." >&2
  echo "Start it on a desktop, or in a virtual X server:  xvfb-run -a ./build-run/quillbrook4" >&2
  command -v xvfb-run >/dev/null || echo "(xvfb-run comes with the Debian packages xvfb and xauth)" >&2
  exit 1
fi
# The editor's work folder is the folder it is started in: its image files live in ./File.
exec ./build-run/quillbrook4
