#!/usr/bin/env bash
# Usage: wine-run.sh PROGRAM.exe [ARGUMENTS...]
# Runs a Windows program under Wine as the test runs do: in its own Wine prefix (kept beside the
# Windows libraries in the cache), without the Mono and Gecko installers that a new prefix would
# otherwise offer, and with Wine's own diagnostics off. CMake's test runner starts every test
# program through this script.
set -euo pipefail
source "$(dirname "$0")/cache.sh"
export WINEPREFIX=${WINEPREFIX:-$cache/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
# Qt's offscreen platform (the widget tests) reads fonts from one folder on Windows rather than
# from the system: it gets the fonts that the Linux tests use.
if [ -z "${QT_QPA_FONTDIR:-}" ]; then
  fonts=$cache/fonts
  if [ ! -d "$fonts" ]; then
    mkdir -p "$fonts.tmp"
    ln -sf /usr/share/fonts/truetype/liberation2/*.ttf /usr/share/fonts/truetype/dejavu/*.ttf "$fonts.tmp/"
    mv "$fonts.tmp" "$fonts"
  fi
  export QT_QPA_FONTDIR="Z:$fonts"
fi
# Wine keeps the Unix QT_* variables from Windows programs (they would steer the Unix Qt of its
# own tools); a variable WINEQT_X reaches the program as QT_X.
while IFS='=' read -r name _; do
  [[ $name == QT_* ]] && export "WINE$name=${!name}"
done < <(env)
export WINEQT_FORCE_STDERR_LOGGING=1  # Qt Test writes its report to the output, not the debugger
exec wine "$@"
