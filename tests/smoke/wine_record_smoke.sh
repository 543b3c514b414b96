#!/usr/bin/env bash
# A game played in the Windows program under Wine is kept as a recording that the Linux
# headless runner plays again to the same result: the recording format and the game are
# the same on both, clock readings and all.
#   wine_record_smoke.sh <zorvik.exe> <native zorvik-headless>
set -uo pipefail
program=$1
headless=$2
if [ ! -x "$headless" ]; then
  echo "wine record smoke: no native zorvik-headless at $headless (build the release preset first); skipped" >&2
  exit 77
fi
work=$(mktemp -d)
shots=$work  # a failure's picture goes with the scratch folder
smoke_name="wine record smoke"
source "$(dirname "$0")/../support/wine_session.sh"
"$wine" wineboot -i </dev/null >"$work/boot.txt" 2>&1 || fail "wineboot failed"

start_game
sleep 3
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
# Start (Space until the game runs), a few steps, then the guests give up.
for _ in 1 2 3 4 5; do xdotool key space; sleep 0.5; done
sleep 2; xdotool key Right; sleep 0.5; xdotool key Down; sleep 0.5; xdotool key Left
recordings() { find "$WINEPREFIX/drive_c/users" -name '*.zvr' 2>/dev/null; }
have_recording() { [ -n "$(recordings)" ]; }
wait_for 120 have_recording || fail "no recording kept within two minutes"
sleep 1
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
xdotool key --clearmodifiers alt+F4
for _ in $(seq 600); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
gpid=
rec=$(recordings | head -1)
verdict=$("$headless" --verify "$rec")
case $verdict in
  *" match") ;;
  *) fail "$(basename "$rec"): $verdict" ;;
esac
ticks=$("$headless" --play "$rec" 2>/dev/null | wc -l)
[ "$ticks" -gt 500 ] || fail "only $ticks ticks re-played"
echo "wine record smoke: $(basename "$rec") from the Windows program: $verdict"
