#!/usr/bin/env bash
# Games played in the real window are kept as recordings that the headless runner plays
# again exactly: two games in one run, the first through a pause, full screen and back,
# and the process stopped for two seconds mid-round (a burst of catch-up ticks). Each
# kept recording must verify as a match, and every state line of its re-play must be the
# window's own line of the same tick (ZORVIK_STATE_LINES). Then the window plays one of
# them (zorvik FILE), and a picture of it is kept in <out dir>; a missing and a damaged
# file are said in the window.
#   record_smoke.sh <zorvik program> <zorvik-headless> <zorvik-x11-window> <out dir>
set -uo pipefail
program=$1
headless=$2
window_tool=$3
out=$4
work=$(mktemp -d)
smoke_name="record smoke"
screen=1280x1024x24
source "$(dirname "$0")/../support/desktop_session.sh"

export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
recordings=$work/data/zorvik/recordings
lines=$work/window.txt

start() {
  ZORVIK_DEBUG=1 ZORVIK_STATE_LINES="$lines" "$program" "$@" >>"$work/out.txt" 2>&1 &
  zpid=$!
  wid=$(timeout 60 xdotool search --sync --name '^Zorvik$' 2>/dev/null | head -1)
  [ -n "$wid" ] || fail "no window named Zorvik within 60 s"
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  sleep 0.5
}
stop() {
  "$window_tool" close "$wid" || fail "could not send the close request"
  for _ in $(seq 600); do kill -0 "$zpid" 2>/dev/null || break; sleep 0.05; done
  wait "$zpid" || fail "exit code $? after closing"
  zpid=
}
last_scene() { tail -1 "$lines" 2>/dev/null | sed -n 's/.* scene=\([a-z]*\).*/\1/p'; }
wait_scene() {  # wait_scene NAME SECONDS what
  for _ in $(seq $(($2 * 20))); do [ "$(last_scene)" = "$1" ] && return 0; sleep 0.05; done
  fail "$3: the game shows $(last_scene), not $1, after $2 s"
}
press_until() {  # press_until NAME KEY SECONDS what: the key until the game shows NAME
  for _ in $(seq "$3"); do
    [ "$(last_scene)" = "$1" ] && return 0
    key "$2"
    for _ in $(seq 20); do [ "$(last_scene)" = "$1" ] && return 0; sleep 0.05; done
  done
  fail "$4: the game shows $(last_scene), not $1, after $3 s"
}
kept() { ls "$recordings"/*.zvr 2>/dev/null | wc -l; }
wait_kept() {  # wait_kept N what
  for _ in $(seq 1200); do [ "$(kept)" -ge "$1" ] && return 0; sleep 0.05; done
  fail "$2: $(kept) recordings kept, expected $1"
}
key() { xdotool key --window "$wid" "$@" 2>/dev/null || xdotool key "$@"; }

start
wait_scene title 30 "start-up"
# Game 1: a few steps, a pause, full screen and back, a stalled process, then the guests
# give up until the game is over.
press_until play space 20 "Space on the title"
sleep 1; key Right; sleep 0.4; key Down; sleep 0.4; key Left
sleep 1; key p
for _ in $(seq 200); do grep -q "zorvik: paused" "$work/out.txt" && break; sleep 0.05; done
sleep 1.5; key p
sleep 1; key F11; sleep 1.5; key F11; sleep 1
kill -STOP "$zpid"; sleep 2; kill -CONT "$zpid"
wait_scene gameover 90 "game 1"
wait_kept 1 "game 1"
# Game 2 of the same run, left alone.
press_until title space 30 "Space on the game over"
press_until play space 20 "the second game"
sleep 1; key Up; sleep 0.3; key Right
wait_scene gameover 90 "game 2"
wait_kept 2 "game 2"
sleep 1
stop

checked=0
for rec in "$recordings"/*.zvr; do
  verdict=$("$headless" --verify "$rec")
  case $verdict in *" match") ;; *) fail "$(basename "$rec"): $verdict" ;; esac
  "$headless" --play "$rec" --out "$work/play.txt" 2>/dev/null
  n=0
  while IFS= read -r line; do
    tick=${line%% *}
    window=$(grep -m1 "^$tick " "$lines")
    [ "$window" = "$line" ] || fail "$(basename "$rec"): $tick differs
  window: $window
  replay: $line"
    n=$((n + 1))
  done <"$work/play.txt"
  [ "$n" -gt 500 ] || fail "$(basename "$rec"): only $n ticks re-played"
  echo "record smoke: $(basename "$rec"): $n ticks, every line the same; $verdict"
  checked=$((checked + 1))
done
[ "$checked" -eq 2 ] || fail "$checked recordings checked, expected 2"
grep -q "zorvik: paused" "$work/out.txt" || fail "the first game was never paused"

# The window plays a kept recording: zorvik FILE.
first=$(ls "$recordings"/*.zvr | head -1)
: >"$lines"
start "$first"
sleep 4
import -window root "$out/watching.png" 2>/dev/null || fail "no picture of the replay"
stop

# A file that is not there and a damaged one: the window says which and why, and once that
# is read the game goes on from its title.
head -c 100 "$first" >"$work/damaged.zvr"
for bad in "$work/missing.zvr" "$work/damaged.zvr"; do
  said="The recording $bad cannot be shown"
  : >"$lines"
  start "$bad"
  for _ in $(seq 600); do grep -qF "$said" "$work/out.txt" && break; sleep 0.05; done
  grep -qF "$said" "$work/out.txt" || fail "$(basename "$bad"): nothing said"
  sleep 0.5
  import -window root "$out/$(basename "$bad" .zvr).png" 2>/dev/null || fail "no picture"
  key Return
  wait_scene title 30 "after $(basename "$bad")"
  stop
done
grep -F "missing.zvr cannot be shown" "$work/out.txt" | grep -q "cannot be read" ||
  fail "a missing file's reason"
grep -F "damaged.zvr cannot be shown" "$work/out.txt" | grep -q "damaged\|truncated\|short" ||
  fail "a damaged file's reason: $(grep -F damaged.zvr "$work/out.txt")"
echo "record smoke: passed"
