#!/usr/bin/env bash
# Usage: readme.sh VERSION OUT
# LIESMICH-README.txt of the Windows programs, from data/windows-readme.txt: the version filled
# in, with the byte-order mark and the CR LF line ends that Windows' own editor needs to show
# UTF-8 text (umlauts, ß) as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
{
  printf '\xef\xbb\xbf'
  sed -e "s/@VERSION@/$1/g" -e 's/$/\r/' "$root/data/windows-readme.txt"
} >"$2"
