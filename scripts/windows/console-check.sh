#!/usr/bin/env bash
# Usage: console-check.sh QUILLBROOK4.exe QUILLBROOK-EEP.exe CONSOLE_RUN.exe VERSION
# The programs in a console under Wine (a terminal that `script` gives them, as a command prompt
# gives them one on Windows):
# - quillbrook4.exe, a windowed program, prints its version, its help and a usage error into the
#   console it was started from: started by Wine with the console's handles, and started without
#   any standard handles, as a command prompt on Windows starts a windowed program;
# - quillbrook-eep.exe switches the console to UTF-8 for its output and leaves it with the code
#   page it found.
# CONSOLE_RUN.exe (tests/windows/console_run.cpp) starts a program either way and reports the
# console's output code page before and after it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editor=$1 tool=$2 runner=$3 version=$4
failed=0

# in_console COMMAND...: runs the command under Wine in a terminal of its own; prints what the
# terminal showed, then "status N". Wine's console draws with control sequences: a move of the
# cursor to the right is a blank, the others and the carriage returns are taken out.
in_console() {
  local quoted status
  quoted=$(printf '%q ' bash "$here/wine-run.sh" "$@")
  set +e
  timeout 120 script -qec "$quoted" /dev/null </dev/null >"$tmp/out"
  status=$?
  set -e
  perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[A-Za-z]//g; s/\e\][^\a]*\a//g; s/\r//g' "$tmp/out"
  echo "status $status"
}

# expect WHAT OUTPUT TEXT...: every text appears in the output.
expect() {
  local what=$1 output=$2
  shift 2
  for text in "$@"; do
    if ! grep -qF -- "$text" <<<"$output"; then
      echo "console-check: $what does not show \"$text\"; the console showed:" >&2
      sed 's/^/    /' <<<"$output" >&2
      failed=1
      return
    fi
  done
  echo "console-check: $what: ok"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

out=$(in_console "$editor" --version)
expect "quillbrook4 --version" "$out" "Quillbrook 4 $version" "status 0"
out=$(in_console "$runner" --no-handles "$editor" --version)
expect "quillbrook4 --version without standard handles" "$out" "Quillbrook 4 $version" "status 0"
out=$(in_console "$runner" --no-handles "$editor" --help)
expect "quillbrook4 --help without standard handles" "$out" "Aufruf: quillbrook4" "--version" "Zeigt die Versionsnummer an." "status 0"
out=$(in_console "$runner" --no-handles "$editor" --open x.eep)
expect "quillbrook4 --open x.eep without standard handles" "$out" "quillbrook4: Unbekannte Option 'open'." "status 2"
# The code page the console has before quillbrook-eep runs comes back when it ends.
out=$(in_console "$runner" "$tool" --help)
before=$(sed -n 's/^console_run: code page \([0-9]*\) [0-9]*$/\1/p' <<<"$out")
expect "quillbrook-eep --help" "$out" "quillbrook-eep" "console_run: code page $before $before" "status 0"

if [ "$failed" -ne 0 ]; then exit 1; fi
echo "console-check: all passed"
