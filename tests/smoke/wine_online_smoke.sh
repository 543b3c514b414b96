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
command -v python3 >/dev/null 2>&1 || { echo "$smoke_name: needs python3; skipped" >&2; exit 77; }
python3 "$here/../support/api_peer.py" "$work/port" "$here/../../assets/attract/attract.zvr" 2 \
  >"$work/api.txt" 2>&1 &
apipid=$!
trap 'kill $apipid 2>/dev/null; cleanup' EXIT
for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || fail "the API stand-in did not start"
step "making a fresh Wine prefix"
"$wine" wineboot -i </dev/null >"$work/boot.txt" 2>&1 || fail "wineboot failed"

shot() { import -window root "$shots/$1.png"; }
geometry() {  # x y w h of a window's client area
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
asked() { grep -qF "GET $1" "$work/api.txt"; }
dialog() { xdotool search --onlyvisible --name '^Online high scores$' 2>/dev/null | head -1; }
no_dialog() { [ -z "$(dialog)" ]; }

ZORVIK_DEBUG=1 "$wine" "$program" --server "http://127.0.0.1:$(cat "$work/port")" \
  </dev/null >"$work/out.txt" 2>"$work/err.txt" &
gpid=$!
wid=
for _ in $(seq 600); do
  wid=$(xdotool search --onlyvisible --name '^Zorvik$' 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || fail "no window named Zorvik within 60 s"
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
wait_for 60 asked "/api/v1/lists?period=week&limit=10" || fail "the lists were never asked for"
# On screen while the first answer is on its way.
[ -n "$(dialog)" ] || fail "no dialog while the lists load"
shot 02-loading
wait_for 60 asked "/api/v1/lists?period=all&limit=10" || fail "all time's list was never asked for"
sleep 3
shot 03-list
did=$(dialog)
[ -n "$did" ] || fail "the dialog is gone"

step "Watch in the first row"
read -r dx dy dw dh < <(geometry "$did")
# The first row's Watch button: 278 to 312 of the template's 320 dialog units across,
# 29 to 39 of its 170 down.
xdotool mousemove $((dx + dw * 295 / 320)) $((dy + dh * 34 / 170)) click 1
wait_for 60 asked "/api/v1/recordings/42" || fail "the recording was never asked for"
wait_for 60 no_dialog || fail "the dialog stayed after Watch"
sleep 3
shot 04-watching
grep -q "cannot be shown" "$work/err.txt" && fail "the recording was not shown"

step "closing the window ends the program with 0"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
xdotool key --clearmodifiers alt+F4
for _ in $(seq 600); do
  kill -0 "$gpid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$gpid" 2>/dev/null && fail "the program still runs 60 s after its window was closed"
wait "$gpid"
rc=$?
gpid=
[ "$rc" -eq 0 ] || fail "the program ended with exit code $rc"
echo "wine online smoke: passed; screenshots in $shots"
