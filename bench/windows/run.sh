#!/usr/bin/env bash
# The Windows program under Wine beside the SDL program, in one run on one virtual X server
# with a window manager: start to the first title frame and idle CPU (each program three
# times, alternating), then the present time of a changed frame.
#   bench/windows/run.sh <native build dir> <windows build dir> [idle seconds]
set -uo pipefail
native=${1:?usage: run.sh <native build dir> <windows build dir> [idle seconds]}
windows=${2:?usage: run.sh <native build dir> <windows build dir> [idle seconds]}
seconds=${3:-10}
native=$(cd "$native" && pwd)
windows=$(cd "$windows" && pwd)
work=$(mktemp -d)
xpid=
wmpid=
server=/usr/lib/wine/wineserver
[ -x "$server" ] || server=$(command -v wineserver)
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
source "$(dirname "$0")/../../tests/support/children.sh"
cleanup() {
  WINEPREFIX="$work/prefix" "$server" -k 2>/dev/null
  stop_children "$wmpid" "$xpid"
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xpid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
HOME="$work" openbox >/dev/null 2>&1 &
wmpid=$!
sleep 0.5

probe="$native/bench/windows/zorvik-first-frame"
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config"
"$wine" wineboot -i </dev/null >/dev/null 2>&1
# A Wine program finds its server running, as it does on a desktop where Wine is in use;
# the server's and the helpers' CPU count with the program's (the marker is the prefix).
"$server" -p
sleep 1

echo "== start to the first title frame, and idle on the title for $seconds s"
for round in 1 2 3; do
  printf 'SDL   #%d: ' "$round"
  "$probe" "$seconds" "ZORVIK_BENCH_RUN=sdl$round" "$native/src/zorvik" 2>/dev/null
  printf 'Wine  #%d: ' "$round"
  "$probe" "$seconds" "WINEPREFIX=$WINEPREFIX" "$wine" "$windows/src/zorvik.exe" 2>/dev/null
done

echo "== present of one 400 x 300 frame"
"$native/bench/spine/zorvik_bench_spine_present" --benchmark_filter='Present.*_Software' \
  --benchmark_counters_tabular=true 2>/dev/null | grep -E 'Present|Benchmark'
"$wine" "$windows/bench/windows/zorvik_bench_windows_present.exe" 2000 2>/dev/null
