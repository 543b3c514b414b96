#!/usr/bin/env bash
# The online figures in one run, on a virtual X server unless a display is given.
#   bench/online/run.sh <build dir> [reports]
set -uo pipefail
build=${1:?usage: run.sh <build dir> [reports]}
work=$(mktemp -d)
xpid=
source "$(dirname "$0")/../../tests/support/children.sh"
trap 'stop_children "$xpid"; rm -rf "$work"' EXIT
if [ -z "${DISPLAY:-}" ]; then
  source "$(dirname "$0")/../../tests/support/virtual_display.sh"
  start_virtual_display "$work" 1024x768x24 || { echo "Xvfb did not start" >&2; exit 1; }
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_CONFIG_HOME="$work/config"
"$build/bench/online/zorvik_bench_online" "${2:-50}"
