#!/usr/bin/env bash
# Usage: window-check.sh PROGRAM.exe OUTDIR [IMAGE]
# The editor for Windows in a real window under Wine, in a virtual X server: it must show the
# About box first and then, when the box closes by itself, the main window. A picture of each goes
# to OUTDIR (windows-about.png, windows-main.png).
#
# IMAGE: the name of an image file handed to the program as its argument, as a double click in
# Explorer does. The check writes the image (LF line ends) into a work folder of its own, starts
# the program there, pictures the main window with the image as windows-image.png, then saves it
# from the keyboard ("Datei" > "Datei speichern", OK): the file must come back with CR LF. "Datei
# speichern" is enabled only while an image is open, so that shows the image was opened.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1 out=$2 image=${3:-}
mkdir -p "$out"

# A virtual X server of its own.
source "$here/own-xvfb.sh"
xdir=$(mktemp -d)
xvfb=""
stop_xvfb() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$xdir"
}
trap stop_xvfb EXIT
start_own_xvfb "$xdir" >"$xdir/why" || { echo "window-check: $(cat "$xdir/why")" >&2; exit 1; }
# A Wine prefix of its own: the tests' prefix has its desktop process without a display.
source "$here/cache.sh"
export WINEPREFIX=$cache/wine-window

# Wine's GDI font engine measures text wrongly under Xvfb (line edits would look empty); Qt's
# FreeType engine stands in for the test. The program on Windows itself uses Qt's default.
args=(-platform windows:fontengine=freetype)
[ -n "$image" ] && args+=("$image")
shot=windows-main.png
[ -n "$image" ] && shot=windows-image.png

if [ -n "$image" ]; then
  work=$(mktemp -d)
  # Records 0 to 3 and the end record, as a device's image holds them: CAN dongle on, slot 1
  # "Batterie", greeting lines "HALLO" and "WELT", warning on at 85 °C.
  python3 - "$work/$image" "$here/../../tests/e2e" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from qbe2e.image import greeting_hex, record
lines = [record(0x00, "01 14 00 50 00 00 00 00 00 00 00 00 01 00 13 0A"),
         record(0x10, greeting_hex("HALLO") + greeting_hex("WELT")),
         record(0x20, "01" + "00" * 14 + "01"),
         record(0x30, "01 55 4E9C" + "00" * 12), ":00000001FF"]
open(sys.argv[1], "w", newline="").write("".join(l + "\n" for l in lines))
PY
  cd "$work"
fi

bash "$here/wine-run.sh" "$exe" "${args[@]}" &
program=$!
finish() {
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  [ -z "${work:-}" ] || rm -rf "$work"
  stop_xvfb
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

[ -n "$image" ] || exit 0

# Save from the keyboard: Alt to the menu bar, Down opens "Datei" on "Datei öffnen", Down to
# "Datei speichern", Enter; the overwrite question is answered with Enter (OK).
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
xdotool key --delay 300 alt Down Down Return
sleep 2  # the question comes up
xdotool key Return
for _ in $(seq 1 40); do
  grep -q $'\r' "$image" && break
  sleep 0.5
done
grep -q $'\r' "$image" || { echo "window-check: $image was not saved (no CR LF after Datei speichern)" >&2; exit 1; }
lines=$(tr -d '\r' < "$image" | wc -l)
[ "$lines" -eq 5 ] || { echo "window-check: $image holds $lines lines after the save, not 5" >&2; exit 1; }
echo "window-check: $image opened from the command line and saved (CR LF, $lines lines)"
