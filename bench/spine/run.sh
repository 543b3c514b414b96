#!/usr/bin/env bash
# All spine figures side by side in one run, on a virtual X server unless a display is
# given: present timing per renderer, then the idle program per renderer.
#   bench/spine/run.sh <build dir> [idle seconds]
set -uo pipefail
build=${1:?usage: run.sh <build dir> [idle seconds]}
seconds=${2:-10}
work=$(mktemp -d)
xpid=
trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT

if [ -z "${DISPLAY:-}" ]; then
  source "$(dirname "$0")/../../tests/support/virtual_display.sh"
  start_virtual_display "$work" 1024x768x24 || { echo "Xvfb did not start" >&2; exit 1; }
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_CONFIG_HOME="$work/config"

"$build/bench/spine/zorvik_bench_spine_present" --benchmark_counters_tabular=true
for renderer in automatic software accelerated; do
  ZORVIK_RENDERER=$renderer "$build/bench/spine/zorvik_bench_spine_idle" "$seconds" 2>/dev/null | grep '^idle'
done
