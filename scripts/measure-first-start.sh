#!/usr/bin/env bash
# Measures a newcomer's first start: from a clean clone to the editor's first window (the About
# box) on the screen, through scripts/run.sh. Run it in a fresh clone, one without build-run/:
#
#   git clone URL quillbrook4 && cd quillbrook4 && bash scripts/measure-first-start.sh
#
# 1. `bash scripts/setup.sh --run`, the set-up that run.sh starts with: the packages the editor
#    needs. Timed.
# 2. `bash scripts/run.sh` with no display: its set-up finds everything installed, it builds in
#    build-run/ and stops with its no-display message. Timed.
# 3. The measuring tools: a virtual X server (Xvfb) and xdotool are installed if missing. Not
#    timed: a newcomer's desktop has a display already.
# 4. `bash scripts/run.sh` again, in that X server: its checks find everything done, and it starts
#    the editor. Timed until the editor's first window is mapped (xdotool asked every 50 ms), then
#    the editor is ended.
# Prints the times of 1, 2 and 4 and their sum, the figure for "clean clone to first window"
# (run.sh's own checks run three times instead of once: a fraction of a second).
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."

if [ "${1:-}" = "--in-display" ]; then
  # Step 4, inside xvfb-run.
  began=$(date +%s.%N)
  log=$(mktemp)
  bash scripts/run.sh >"$log" 2>&1 &
  editor=$!  # run.sh becomes the editor (exec)
  until xdotool search --onlyvisible --name '^Quillbrook 4' >/dev/null 2>&1; do
    if ! kill -0 "$editor" 2>/dev/null; then
      echo "measure-first-start: the editor ended before its first window; its output:" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.05
  done
  mapped=$(date +%s.%N)
  kill "$editor"
  wait "$editor" 2>/dev/null || true
  rm -f "$log"
  echo "$began $mapped"
  exit 0
fi

if [ -e build-run ] || [ -e build ]; then
  echo "measure-first-start: a build folder exists already; run this in a fresh clone" >&2
  exit 2
fi

load_before=$(cut -d' ' -f1 /proc/loadavg)
began=$(date +%s.%N)
bash scripts/setup.sh --run
set_up=$(date +%s.%N)
stderr=$(mktemp)
if env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/run.sh 2>"$stderr"; then
  echo "measure-first-start: run.sh started the editor although there was no display" >&2
  exit 1
fi
built=$(date +%s.%N)
grep -q "no display found" "$stderr" || { cat "$stderr" >&2; exit 1; }
rm -f "$stderr"

tools=()
command -v xvfb-run >/dev/null || tools+=(xvfb xauth)
command -v xdotool >/dev/null || tools+=(xdotool)
if [ ${#tools[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "measure-first-start: installing the measuring tools ${tools[*]} (not timed)"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${tools[@]}" >/dev/null
fi

read -r start mapped < <(xvfb-run -a -s "-screen 0 1280x1024x24" bash "$self" --in-display | tail -n 1)
awk -v b="$began" -v u="$set_up" -v m="$built" -v s="$start" -v w="$mapped" -v cores="$(nproc)" \
    -v load="$load_before to $(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
  setup = u - b; build = m - u; start = w - s; total = setup + build + start
  printf "measure-first-start: set-up (setup.sh --run):                    %7.1f s\n", setup
  printf "measure-first-start: run.sh without a display (the build):       %7.1f s\n", build
  printf "measure-first-start: run.sh again, to the first window mapped:   %7.1f s\n", start
  printf "measure-first-start: clean clone to first window:                %7.1f s (%.1f min; %d cores, load %s)\n", total, total / 60, cores, load
}'
