#!/usr/bin/env bash
# Usage: window-check.sh PROGRAM.exe OUTDIR [IMAGE]
# The editor for Windows in a real window under Wine, in a virtual X server: it must show the
# About box first and then, when the box closes by itself, the main window. A picture of each goes
# to OUTDIR (windows-about.png, windows-main.png).
#
# IMAGE: an image file handed to the program as its argument, as a double click in Explorer
# does; the main window is then pictured as windows-image.png. (Used once the program takes a
# file argument; until then it only shows that the program starts with one.)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${QB_WINDOW_CHECK_INNER:-}" ]; then
  QB_WINDOW_CHECK_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
exe=$1 out=$2 image=${3:-}
mkdir -p "$out"
# A Wine prefix of its own: the tests' prefix has its desktop process without a display.
cache=${QB_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillbrook4-win64}
export WINEPREFIX=$cache/wine-window

# Wine's GDI font engine measures text wrongly under Xvfb (line edits would look empty); Qt's
# FreeType engine stands in for the test. The program on Windows itself uses Qt's default.
args=(-platform windows:fontengine=freetype)
[ -n "$image" ] && args+=("$image")
shot=windows-main.png
[ -n "$image" ] && shot=windows-image.png

bash "$here/wine-run.sh" "$exe" "${args[@]}" &
program=$!
finish() {
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
}
trap finish EXIT

# window TITLE-REGEX SECONDS: the id of the visible window with that title.
window() {
  timeout "$2" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1
}
picture() {
  sleep 1.5  # painted
  import -window "$1" "$out/$2"
  # A window that Qt painted has text and a picture; an empty frame has one or two colours.
  local colours
  colours=$(convert "$out/$2" -format %k info:)
  [ "$colours" -gt 16 ] || { echo "window-check: $2 looks empty ($colours colours)" >&2; exit 1; }
}

about=$(window '^Quillbrook 4 $' 120) || true
[ -n "$about" ] || { echo "window-check: no About box" >&2; exit 1; }
picture "$about" windows-about.png
echo "window-check: About box shown"
# The box closes itself after about six seconds; then the main window appears.
main=$(window '^Quillbrook 4  $' 60) || true
[ -n "$main" ] || { echo "window-check: no main window after the About box" >&2; exit 1; }
picture "$main" "$shot"
echo "window-check: main window shown ($(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p'))"
