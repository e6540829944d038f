# Sourced by the Windows checks that need a virtual X server of their own.
#
# start_own_xvfb DIR: starts Xvfb, which takes the first free display number itself and says
# which (-displayfd, into DIR); the socket of that display must be one that this server's process
# holds, since other checks' servers may start beside it. Sets xvfb to the server's process id and
# exports DISPLAY; where it cannot, prints why and returns 1 (xvfb is set all the same once the
# server was started, so that the caller can end it).
start_own_xvfb() {
  local dir=$1 number inode _
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb=$!
  for _ in $(seq 1 100); do
    grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null && break
    sleep 0.2
  done
  number=$(head -1 "$dir/display" 2>/dev/null || true)
  if [ -z "$number" ]; then
    echo "Xvfb gave no display number: $(cat "$dir/xvfb.log")"
    return 1
  fi
  for inode in $(awk -v a="@/tmp/.X11-unix/X$number" -v f="/tmp/.X11-unix/X$number" '$8 == a || $8 == f { print $7 }' /proc/net/unix); do
    if ls -l "/proc/$xvfb/fd" 2>/dev/null | grep -q "socket:\[$inode\]"; then
      export DISPLAY=:$number
      return 0
    fi
  done
  echo "display :$number is not this check's Xvfb"
  return 1
}
