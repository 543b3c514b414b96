#!/usr/bin/env bash
# Info → Online high scores in the real window, against a stand-in for the score server's
# API that answers each request after two seconds: the dialog says it is loading while the
# window paints on, then shows the list; Watch downloads a listed game's recording and the
# window plays it. Pictures of each step are kept in <out dir>.
#   online_smoke.sh <zorvik program> <zorvik-x11-window> <out dir>
set -uo pipefail
program=$1
window_tool=$2
out=$3
work=$(mktemp -d)
smoke_name="online smoke"
screen=1920x1080x24
here=$(dirname "$0")
source "$here/../support/desktop_session.sh"
source "$here/../support/api_peer.sh"

export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
start_api_peer 2

geometry() {  # x y w h of the window's client area
  xwininfo -id "$wid" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
shot() { import -window root "$out/$1.png" 2>/dev/null || fail "no picture of $1"; }
# Clicks a point of the window given in logical pixels (the 532 × 319 screen) at zoom 3.
click() { read -r x y _ _ <<<"$(geometry)"; xdotool mousemove $((x + $1 * 3)) $((y + $2 * 3)) click 1; }
wait_api() {  # wait_api path what: the stand-in was asked for it
  for _ in $(seq 1200); do api_asked "$1" && return 0; sleep 0.05; done
  fail "$2: the game never asked for $1"
}
# Pixels that differ between two pictures inside the window's rectangle x,y,w,h (logical).
differ() {
  read -r x y _ _ <<<"$(geometry)"
  local crop="$(($5 * 3))x$(($6 * 3))+$((x + $3 * 3))+$((y + $4 * 3))"
  convert "$out/$1.png" -crop "$crop" +repage "$work/a.png"
  convert "$out/$2.png" -crop "$crop" +repage "$work/b.png"
  compare -metric AE -fuzz 10% "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1
}

ZORVIK_DEBUG=1 "$program" --server "$api_url" >>"$work/out.txt" 2>&1 &
zpid=$!
wid=$(timeout 60 xdotool search --sync --name '^Zorvik$' 2>/dev/null | head -1)
[ -n "$wid" ] || fail "no window named Zorvik within 60 s"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 1
shot 01-title

# Info, then its fifth item: the dialog opens at once and says it is loading.
click 90 9
sleep 0.5
click 90 96
wait_api "/api/v1/lists?period=week&limit=10" "loading"
sleep 0.5
shot 02-loading
wait_api "/api/v1/lists?period=all&limit=10" "loading"
sleep 3
shot 03-list
[ "$(differ 01-title 02-loading 30 40 400 200)" -gt 20000 ] || fail "no dialog while loading"
# The rows were empty while it loaded and hold the list now.
[ "$(differ 02-loading 03-list 30 75 370 80)" -gt 2000 ] || fail "the list did not come"

# Watch in the first row: the recording comes, the dialog goes and the window plays it.
click 467 85
wait_api "/api/v1/recordings/42" "watch"
sleep 4
shot 04-watching
[ "$(differ 03-list 04-watching 30 40 400 200)" -gt 20000 ] || fail "the dialog stayed"
grep -q "cannot be shown" "$work/out.txt" && fail "the recording was not shown"

"$window_tool" close "$wid" || fail "could not send the close request"
for _ in $(seq 600); do kill -0 "$zpid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$zpid" 2>/dev/null && fail "still running 30 s after close"
wait "$zpid" || fail "exit code $? after closing"
zpid=
echo "online smoke: loading, the list, Watch and its replay; pictures in $out"
