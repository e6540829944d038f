#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the editor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "quillbrook4: no display found (DISPLAY is not set)." >&2
  echo "Start it on a desktop, or in a virtual X server:  xvfb-run -a ./build/quillbrook4" >&2
  exit 1
fi
# The editor's work folder is the folder it is started in: its image files live in ./File.
exec ./build/quillbrook4
