#!/usr/bin/env bash
# Info → Online high scores in the Windows program under Wine, against a stand-in for the
# score server's API that answers each request after two seconds: the dialog is on screen
# while the lists load, then shows them; Watch downloads a listed game's recording and the
# window plays it. Screenshots of each step are kept in <out dir>.
#   wine_online_smoke.sh <zorvik.exe> <out dir>
set -uo pipefail
program=$1
shots=$2
work=$(mktemp -d)
mkdir -p "$shots"
rm -f "$shots"/*.png
smoke_name="wine online smoke"
here=$(dirname "$0")
source "$here/../support/wine_session.sh"
source "$here/../support/api_peer.sh"
start_api_peer 2
step "making a fresh Wine prefix"
"$wine" wineboot -i </dev/null >"$work/boot.txt" 2>&1 || fail "wineboot failed"

shot() { import -window root "$shots/$1.png"; }
geometry() {  # x y w h of a window's client area
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
dialog() { xdotool search --onlyvisible --name '^Online high scores$' 2>/dev/null | head -1; }
no_dialog() { [ -z "$(dialog)" ]; }

start_game --server "$api_url"
sleep 2
read -r wx wy _ wh < <(geometry "$wid")
menu=$((wh - 300))

step "Info → Online high scores"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
xdotool mousemove $((wx + 60)) $((wy + menu / 2)) click 1
sleep 1
shot 01-info-menu
# The fifth item of the Info menu.
xdotool mousemove $((wx + 90)) $((wy + menu + 4 * 19 + 10)) click 1
wait_for 60 api_asked "/api/v1/lists?period=week&limit=10" || fail "the lists were never asked for"
# On screen while the first answer is on its way.
[ -n "$(dialog)" ] || fail "no dialog while the lists load"
shot 02-loading
wait_for 60 api_asked "/api/v1/lists?period=all&limit=10" || fail "all time's list was never asked for"
sleep 3
shot 03-list
did=$(dialog)
[ -n "$did" ] || fail "the dialog is gone"

step "Watch in the first row"
read -r dx dy dw dh < <(geometry "$did")
# The first row's Watch button: 278 to 312 of the template's 320 dialog units across,
# 29 to 39 of its 170 down.
xdotool mousemove $((dx + dw * 295 / 320)) $((dy + dh * 34 / 170)) click 1
wait_for 60 api_asked "/api/v1/recordings/42" || fail "the recording was never asked for"
wait_for 60 no_dialog || fail "the dialog stayed after Watch"
sleep 3
shot 04-watching
grep -q "cannot be shown" "$work/err.txt" && fail "the recording was not shown"

step "closing the window ends the program with 0"
close_game
echo "wine online smoke: passed; screenshots in $shots"
