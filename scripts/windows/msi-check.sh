#!/usr/bin/env bash
# Usage: msi-check.sh QUILLBROOK4.exe QUILLBROOK-EEP.exe VERSION OUTDIR
# The Windows Installer package of these programs (make-msi.sh), installed and removed silently
# with Wine's msiexec in a new Wine prefix of its own, as an administrator would:
# - the package of VERSION: one entry in the list of installed programs, of VERSION, with its
#   publisher; the programs and the read-me in C:\Program Files\Quillbrook 4, the Start menu entry;
# - the .eep file type and its open command in the registry (reg query);
# - quillbrook-eep found from a new command prompt by its name (the install folder is on PATH);
# - an image opened through the file type (start FILE.eep, as a double click does): the editor
#   shows it, its name in the main window's status bar (read from a picture of the window,
#   OUTDIR/windows-msi-image.png, by OCR), and works in Documents\Quillbrook, made with File;
# - a package of a newer version (the same programs) over it, then that version built anew: one
#   entry remains, of that version;
# - silent removal: no program file, no Start menu entry, no file type, nothing on PATH, no App
#   Paths entry, no entry in the list; the user's image and the work folder stay as they are.
# The prefix, its user's home and the virtual X server are made for this check and go with it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editor=$1 tool=$2 version=$3 out=$4
mkdir -p "$out"
tmp=$(mktemp -d)
xvfb=""
finish() {
  if [ -d "$tmp/prefix" ]; then WINEPREFIX=$tmp/prefix wineserver -k 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap finish EXIT

fail() {
  echo "msi-check: $*" >&2
  exit 1
}
ok() { echo "msi-check: $*"; }

# --- The packages: this version and an older one of the same programs.
mkdir -p "$tmp/programs"
cp "$editor" "$tool" "$tmp/programs/"
bash "$here/readme.sh" "$version" "$tmp/programs/LIESMICH-README.txt"
IFS=. read -r major minor patch <<<"$version"
newer=$major.$minor.$((patch + 1))
msi=$tmp/quillbrook4-$version-win64.msi
new_msi=$tmp/quillbrook4-$newer-win64.msi
bash "$here/make-msi.sh" "$tmp/programs" "$version" "$msi"
bash "$here/make-msi.sh" "$tmp/programs" "$newer" "$new_msi"
# Wine's command prompt looks for programs in its current folder first: one without programs.
cd "$tmp"

# --- A virtual X server of its own.
source "$here/own-xvfb.sh"
start_own_xvfb "$tmp" >"$tmp/xvfb.why" || fail "$(cat "$tmp/xvfb.why")"

# --- A new Wine prefix, its user's home in the scratch folder (Wine links the user's Documents
# to it), without the Mono and Gecko installers and without Wine's diagnostics.
export WINEPREFIX=$tmp/prefix HOME=$tmp/home WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's GDI text measurement under Xvfb leaves line edits empty; Qt's FreeType engine stands in
# (the editor gets WINEQT_X as QT_X; see wine-run.sh).
export WINEQT_QPA_PLATFORM="windows:fontengine=freetype"
mkdir -p "$HOME"
started=$SECONDS
wine wineboot --init >/dev/null 2>&1 || true
ok "new Wine prefix in $((SECONDS - started)) s"

# w COMMAND...: a Windows command's output, without CR.
w() { timeout 300 wine "$@" 2>/dev/null | tr -d '\r'; }
# run_msiexec ARGUMENTS...: its exit status.
run_msiexec() {
  local status=0
  timeout 300 wine msiexec "$@" >/dev/null 2>&1 || status=$?
  echo "$status"
}
winpath() { winepath -w "$1" 2>/dev/null; }
# The entries of the list of installed programs named "Quillbrook 4", one "VERSION PUBLISHER" a line.
entries() {
  w reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s |
    awk -F'    ' '/^HKEY/ { if (name == "Quillbrook 4") print v " " p; name = v = p = "" }
                  $2 == "DisplayName" { name = $4 } $2 == "DisplayVersion" { v = $4 } $2 == "Publisher" { p = $4 }
                  END { if (name == "Quillbrook 4") print v " " p }'
}
# value KEY [NAME]: a value of the registry (without NAME: the key's default value).
value() {
  local which=(/ve)
  [ -z "${2:-}" ] || which=(/v "$2")
  w reg query "$1" "${which[@]}" | awk -F'    ' 'NF >= 4 { print $4; exit }'
}
installed="$WINEPREFIX/drive_c/Program Files/Quillbrook 4"
shortcut() { find "$WINEPREFIX/drive_c" -name "Quillbrook 4.lnk" 2>/dev/null | head -1; }

# --- Install.
status=$(run_msiexec /i "$(winpath "$msi")" /qn)
[ "$status" -eq 0 ] || fail "msiexec /i $(basename "$msi") /qn ended with $status"
[ "$(entries)" = "$version Quillbrook 4" ] || fail "after installing $version the list holds: $(entries | tr '\n' ';')"
ok "$version installed silently: \"Quillbrook 4\" $version, publisher \"Quillbrook 4\" in the list"

for file in quillbrook4.exe quillbrook-eep.exe LIESMICH-README.txt; do
  cmp -s "$tmp/programs/$file" "$installed/$file" || fail "$file is not in C:\\Program Files\\Quillbrook 4 as built"
done
# The read-me as Windows' editor shows UTF-8: with the byte-order mark, lines ending CR LF.
[ "$(head -c 3 "$installed/LIESMICH-README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "LIESMICH-README.txt has no UTF-8 byte-order mark"
! grep -q $'[^\r]$' "$installed/LIESMICH-README.txt" || fail "LIESMICH-README.txt has lines without CR LF"
ok "the programs and the read-me are in C:\\Program Files\\Quillbrook 4"
link=$(shortcut)
[ -n "$link" ] || fail "no Start menu entry \"Quillbrook 4\""
strings -el "$link" | grep -q -- "--user-folder" || fail "the Start menu entry does not start the editor with --user-folder"
ok "Start menu entry: ${link#"$WINEPREFIX/drive_c/"}"

# --- The file type.
[ "$(value 'HKCR\.eep')" = "Quillbrook4.eep" ] || fail "HKCR\\.eep is \"$(value 'HKCR\.eep')\", not Quillbrook4.eep"
command=$(value 'HKCR\Quillbrook4.eep\shell\open\command' || true)
[ "$command" = '"C:\Program Files\Quillbrook 4\quillbrook4.exe" --user-folder "%1"' ] || fail "the open command of .eep is: $command"
[ "$(value 'HKCR\Quillbrook4.eep')" = "Quillbrook-4-Einstellungsimage" ] || fail "the file type has no German name"
w reg query 'HKCR\Applications\quillbrook4.exe\SupportedTypes' | grep -q '\.eep' ||
  fail "\"Öffnen mit\" does not offer the editor for .eep (HKCR\\Applications\\quillbrook4.exe)"
ok ".eep: Quillbrook4.eep, open command $command"

# --- The user's image, in a folder of the user's, and the tool from a new command prompt.
image="$WINEPREFIX/drive_c/Kunden/Kundenauto.eep"
mkdir -p "$(dirname "$image")"
# Records 0 to 3 and the end record: CAN dongle on, slot 1 "Batterie", greeting lines "HALLO" and
# "WELT", warning on at 85 °C.
python3 - "$image" "$here/../../tests/e2e" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from qbe2e.image import greeting_hex, record
lines = [record(0x00, "01 14 00 50 00 00 00 00 00 00 00 00 01 00 13 0A"),
         record(0x10, greeting_hex("HALLO") + greeting_hex("WELT")),
         record(0x20, "01" + "00" * 14 + "01"),
         record(0x30, "01 55 4E9C" + "00" * 12), ":00000001FF"]
open(sys.argv[1], "w", newline="").write("".join(l + "\r\n" for l in lines))
PY
cp "$image" "$tmp/image-before"
shown=$(w cmd /c 'quillbrook-eep --version && quillbrook-eep show C:\Kunden\Kundenauto.eep' || true)
grep -qx "quillbrook-eep $version" <<<"$shown" && grep -q "Anzeigeplatz 1: Batterie" <<<"$shown" ||
  fail "a new command prompt does not find quillbrook-eep; it showed: $shown"
ok "a new command prompt finds quillbrook-eep (quillbrook-eep show C:\\Kunden\\Kundenauto.eep)"

# --- The image opened as a double click opens it: through the file type.
wine start 'C:\Kunden\Kundenauto.eep' >/dev/null 2>&1 &
window() { timeout "$2" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1; }
about=$(window '^Quillbrook 4 $' 180) || true
[ -n "$about" ] || fail "start Kundenauto.eep: no About box"
main=$(window '^Quillbrook 4  $' 60) || true
[ -n "$main" ] || fail "start Kundenauto.eep: no main window after the About box"
sleep 2  # painted
import -window "$main" "$out/windows-msi-image.png"
# The status bar (white on dark blue, at the bottom of the window) names the file: read at three
# scales, as OCR reads small text better at one or another.
normal() { tr -cd '[:alnum:]' <<<"$1" | tr '[:upper:]' '[:lower:]'; }
read_text=""
for scale in 300 200 400; do
  convert "$out/windows-msi-image.png" -gravity South -crop 100%x6%+0+0 +repage -colorspace Gray -negate \
    -resize "$scale%" "$tmp/status.png"
  read_text=$(tesseract "$tmp/status.png" - --psm 7 2>/dev/null | tr '\n' ' ')
  [[ $(normal "$read_text") == *kundenautoeep* ]] && break
done
[[ $(normal "$read_text") == *kundenautoeep* ]] ||
  fail "the main window's status bar does not show Kundenauto.eep (read: \"$read_text\"; picture: $out/windows-msi-image.png)"
ok "start Kundenauto.eep: the editor shows it (status bar: \"$read_text\")"
folders=("$WINEPREFIX"/drive_c/users/*/Documents/Quillbrook/File)
[ -d "${folders[0]}" ] || fail "the editor made no work folder Documents\\Quillbrook\\File"
ok "work folder: Documents\\Quillbrook, File made"
# The editor ends (with every other process of this prefix), so that its file is free.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

# --- A newer package over this one: an upgrade in place. (Wine's msiexec leaves the separator
# of a PATH entry it takes away, and Wine's command prompt stops looking at an empty entry of
# PATH: after an upgrade under Wine, quillbrook-eep is found only by its full path. Windows'
# own Installer takes the entry away whole.)
status=$(run_msiexec /i "$(winpath "$new_msi")" /qn)
[ "$status" -eq 0 ] || fail "msiexec /i $(basename "$new_msi") /qn ended with $status"
[ "$(entries)" = "$newer Quillbrook 4" ] || fail "after the upgrade to $newer the list holds: $(entries | tr '\n' ';')"
cmp -s "$tmp/programs/quillbrook4.exe" "$installed/quillbrook4.exe" || fail "the upgrade left no quillbrook4.exe"
ok "$newer installed silently over $version: one entry, of $newer"
# The same version built anew (another product code) replaces it, too, rather than going beside it.
bash "$here/make-msi.sh" "$tmp/programs" "$newer" "$tmp/rebuilt.msi"
status=$(run_msiexec /i "$(winpath "$tmp/rebuilt.msi")" /qn)
[ "$status" -eq 0 ] || fail "msiexec /i of $newer built anew ended with $status"
[ "$(entries)" = "$newer Quillbrook 4" ] || fail "after $newer built anew the list holds: $(entries | tr '\n' ';')"
ok "$newer built anew installed over it: still one entry"
new_msi=$tmp/rebuilt.msi

# --- Silent removal.
status=$(run_msiexec /x "$(winpath "$new_msi")" /qn)
[ "$status" -eq 0 ] || fail "msiexec /x $(basename "$new_msi") /qn ended with $status"
left=$(find "$installed" -type f 2>/dev/null || true)
[ -z "$left" ] || fail "left after removal: $left"
[ -z "$(shortcut)" ] || fail "the Start menu entry is left after removal"
for key in 'HKCR\Quillbrook4.eep' 'HKCR\Applications\quillbrook4.exe' \
           'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\quillbrook4.exe' \
           'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\quillbrook-eep.exe'; do
  if w reg query "$key" >/dev/null; then fail "$key is left after removal"; fi
done
! w reg query 'HKCR\.eep' /s | grep -qi quillbrook || fail "HKCR\\.eep still names the editor after removal"
path=$(value 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment' PATH || true)
! grep -qi quillbrook <<<"$path" || fail "PATH still holds the install folder after removal: $path"
[ -z "$(entries)" ] || fail "the list of installed programs still holds: $(entries)"
cmp -s "$image" "$tmp/image-before" || fail "the user's image changed"
[ -d "${folders[0]}" ] || fail "the work folder went with the programs"
ok "removed silently: no program file, Start menu entry, file type, PATH or App Paths entry, list entry; Kundenauto.eep and Documents\\Quillbrook stay"
