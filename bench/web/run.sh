#!/usr/bin/env bash
# The page's figures beside the desktop's, in one run: the desktop program's passes on a
# virtual X server, then the page in headless chromium.
#   bench/web/run.sh <native build dir> <web build dir> [seconds]
set -uo pipefail
native=${1:?usage: run.sh <native build dir> <web build dir> [seconds]}
web=${2:?usage: run.sh <native build dir> <web build dir> [seconds]}
seconds=${3:-10}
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
"$native/bench/web/zorvik_bench_web_pass" "$seconds"
node "$(dirname "$0")/page_bench.mjs" "$web/site" "$seconds"
