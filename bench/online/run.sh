#!/usr/bin/env bash
# The online figures in one run, on a virtual X server unless a display is given.
#   bench/online/run.sh <build dir> [reports]
set -uo pipefail
build=${1:?usage: run.sh <build dir> [reports]}
work=$(mktemp -d)
xpid=
trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xpid=$!
  for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(tr -d '[:space:]' < "$work/display")"
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_CONFIG_HOME="$work/config"
"$build/bench/online/zorvik_bench_online" "${2:-50}"
