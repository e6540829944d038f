#!/usr/bin/env bash
# Says, before the Windows stage of the test command starts, whether the libraries that stage
# needs for Windows (Qt, libjpeg-turbo, GoogleTest) are in the cache already or are built now, and
# about how long building them takes on this machine. The cache and the names of what it holds
# come from cache.sh, the same as scripts/build-windows.sh uses.
#
# The estimate: the processor time each library took to build, measured on a 2-core machine with
# nothing else running (Qt 6.4.2: 1861 s there, docs/performance.md), shared among this machine's
# cores; where a build on this machine has finished before, the time it took is added.
set -euo pipefail
source "$(dirname "$0")/cache.sh"

# Core-seconds of each build (wall time alone on 2 cores, times 2).
declare -A core_seconds=([qt6]=3722 [libjpeg-turbo]=40 [googletest]=48)
declare -A title=([qt6]=Qt [libjpeg-turbo]=libjpeg-turbo [googletest]=GoogleTest)

minutes() { echo $((($1 + 59) / 60)); }
shown_cache=${cache/#$HOME/\~}

mapfile -t missing < <(win_missing)
if [ ${#missing[@]} -eq 0 ]; then
  echo "Windows toolchain: cached in $shown_cache (Qt, libjpeg-turbo and GoogleTest for Windows): nothing to build there."
  echo "  This stage builds the programs and tests for Windows and runs them under Wine: about 7 min on a 2-core machine."
  exit 0
fi

cores=$(nproc)
estimate=0 last=0 all_timed=true
names=()
for entry in "${missing[@]}"; do
  read -r name version <<<"$entry"
  names+=("${title[$name]:-$name} $version")
  estimate=$((estimate + ${core_seconds[$name]:-60} / cores))
  if [ -f "$cache/timings/$name" ]; then
    last=$((last + $(cat "$cache/timings/$name")))
  else
    all_timed=false
  fi
done
packages=$(win_missing_packages | wc -l)
[ "$packages" -gt 0 ] && estimate=$((estimate + 60))

echo "Windows toolchain: not built yet ($(IFS=,; echo "${names[*]}" | sed 's/,/, /g')): it is built now, once, into $shown_cache."
line="  That takes about $(minutes "$estimate") min on this machine ($cores cores"
[ "$packages" -gt 0 ] && line+=", with $packages Debian packages to install first"
line+=")"
$all_timed && line+="; the last build here took $(minutes "$last") min"
load=$(cut -d' ' -f1 /proc/loadavg)
if awk -v l="$load" -v c="$cores" 'BEGIN { exit !(l >= c) }'; then
  line+="; longer while other work keeps the cores busy (load $load)"
fi
echo "$line. Later runs take it from the cache."
