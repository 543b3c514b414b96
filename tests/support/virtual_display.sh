# Sourced by the smoke tests and the benchmarks that need an X server.
# start_virtual_display WORK SIZE: starts Xvfb on a free display (it writes the number to
# WORK/display once it accepts clients), sets xpid and exports DISPLAY. Returns 1 when Xvfb
# did not come up within a minute.
start_virtual_display() {
  local work=$1 size=$2
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.txt" &
  xpid=$!
  for _ in $(seq 1200); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(tr -d '[:space:]' < "$work/display")"
}
