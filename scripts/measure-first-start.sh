#!/usr/bin/env bash
# Measures a newcomer's first start: from a clean clone to the editor's first window (the About
# box) on the screen, through scripts/run.sh. Run it in a fresh clone, one without build-run/:
#
#   git clone URL quillbrook4 && cd quillbrook4 && bash scripts/measure-first-start.sh
#
# 1. `bash scripts/run.sh` with no display: its set-up (only the packages the editor needs) and
#    its build in build-run/, up to its no-display message. Timed.
# 2. The measuring tools: a virtual X server (Xvfb) and xdotool are installed if missing. Not
#    timed: a newcomer's desktop has a display already.
# 3. `bash scripts/run.sh` again, in that X server: its checks find everything done, and it starts
#    the editor. Timed until the editor's first window is mapped (xdotool asked every 50 ms), then
#    the editor is ended.
# Prints the times of 1 and 3 and their sum, the figure for "clean clone to first window".
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."

if [ "${1:-}" = "--in-display" ]; then
  # Step 3, inside xvfb-run.
  began=$(date +%s.%N)
  bash scripts/run.sh >build-run/first-start.log 2>&1 &
  editor=$!  # run.sh becomes the editor (exec)
  until xdotool search --onlyvisible --name '^Quillbrook 4' >/dev/null 2>&1; do
    if ! kill -0 "$editor" 2>/dev/null; then
      echo "measure-first-start: the editor ended before its first window; build-run/first-start.log:" >&2
      cat build-run/first-start.log >&2
      exit 1
    fi
    sleep 0.05
  done
  mapped=$(date +%s.%N)
  kill "$editor"
  wait "$editor" 2>/dev/null || true
  echo "$began $mapped"
  exit 0
fi

if [ -e build-run ]; then
  echo "measure-first-start: build-run/ exists already; run this in a fresh clone" >&2
  exit 2
fi

began=$(date +%s.%N)
if env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/run.sh 2>build-run.stderr; then
  echo "measure-first-start: run.sh started the editor although there was no display" >&2
  exit 1
fi
built=$(date +%s.%N)
grep -q "no display found" build-run.stderr || { cat build-run.stderr >&2; exit 1; }
rm -f build-run.stderr

tools=()
command -v xvfb-run >/dev/null || tools+=(xvfb xauth)
command -v xdotool >/dev/null || tools+=(xdotool)
if [ ${#tools[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "measure-first-start: installing the measuring tools ${tools[*]} (not timed)"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${tools[@]}" >/dev/null
fi

read -r start mapped < <(xvfb-run -a -s "-screen 0 1280x1024x24" bash "$self" --in-display | tail -n 1)
awk -v b="$began" -v m="$built" -v s="$start" -v w="$mapped" -v cores="$(nproc)" -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
  setup = m - b; start = w - s
  printf "measure-first-start: set-up and build (run.sh without a display): %.1f s\n", setup
  printf "measure-first-start: run.sh again, to the first window mapped:   %.1f s\n", start
  printf "measure-first-start: clean clone to first window:                %.1f s (%.1f min; %d cores, load now %s)\n", setup + start, (setup + start) / 60, cores, load
}'
