#!/usr/bin/env bash
# The Windows program under Wine, on a virtual X server with a window manager, tried as a
# player would: the window opens at its size with its menu bar and button column, the
# picture is drawn, a key reaches the game, a dialog opens and closes, the Sound Fx item of
# the menu switches off, full
# screen and back, the play time lands in the registry, and closing the window ends the
# program with exit code 0 (twice, the second run keeping the first one's play time).
#   wine_smoke.sh <zorvik.exe> <folder for the screenshots>
set -uo pipefail
program=$1
shots=$2
work=$(mktemp -d)
mkdir -p "$shots"
rm -f "$shots"/*.png
smoke_name="wine smoke"
source "$(dirname "$0")/../support/wine_session.sh"
step "making a fresh Wine prefix"
"$wine" wineboot -i </dev/null >"$work/boot.txt" 2>&1 || fail "wineboot failed"

# Mean brightness (0…1) of a rectangle of a screenshot.
mean() { convert "$1" -crop "$2" +repage -colorspace gray -format '%[fx:mean]' info:; }
# The window's client area on screen: x y width height.
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
shot() { import -window root "$shots/$1"; }
size_is() { [ "$(geometry | awk '{print $3 "x" $4}')" = "$1" ]; }
title_drawn() {
  read -r wx wy ww wh < <(geometry)
  shot 01-title.png
  [ "$ww" = 532 ] && [ "$(mean "$shots/01-title.png" "400x300+$wx+$((wy + wh - 300))" | awk '{print ($1 > 0.08)}')" = 1 ]
}

step "first run"
start_game
wait_for 60 title_drawn
read -r wx wy ww wh < <(geometry)
# 400 × 300 picture and the 132-pixel button column, at zoom 1 on a 1024 × 768 screen, with
# the menu bar above them inside the window.
[ "$ww" = 532 ] || fail "window is $ww pixels wide, expected 532"
menu=$((wh - 300))
[ "$menu" -ge 15 ] && [ "$menu" -le 45 ] || fail "window is $wh high: no room for a menu bar"
shot 01-title.png
[ "$(mean "$shots/01-title.png" "400x300+$wx+$((wy + menu))" | awk '{print ($1 > 0.08)}')" = 1 ] ||
  fail "the picture is not drawn"
[ "$(mean "$shots/01-title.png" "520x$((menu - 4))+$((wx + 2))+$((wy + 2))" | awk '{print ($1 > 0.5)}')" = 1 ] ||
  fail "no menu bar"
[ "$(mean "$shots/01-title.png" "120x200+$((wx + 406))+$((wy + menu + 4))" | awk '{print ($1 > 0.5)}')" = 1 ] ||
  fail "no button column"

grep -q 'no DirectSound device\|simple player' "$work/err.txt" &&
  fail "the sound effects did not get DirectSound buffers"

step "a key starts the game"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
sleep 0.3
xdotool key space
wait_for 60 grep -q 'command 40028' "$work/err.txt" || fail "Space on the title did not reach the game"
xdotool key Left
play_drawn() {
  shot 02-play.png
  diff=$(compare -metric AE -fuzz 5% "$shots/01-title.png" "$shots/02-play.png" null: 2>&1 | cut -d' ' -f1)
  [ "${diff%.*}" -gt 10000 ]
}
wait_for 60 play_drawn || fail "the picture did not change after Space ($diff pixels)"

step "a button opens a dialog, Return closes it"
xdotool mousemove $((wx + 466)) $((wy + menu + 18)) click 1
name=
for _ in $(seq 600); do
  name=$(xdotool getactivewindow getwindowname 2>/dev/null)
  [ -n "$name" ] && [ "$name" != Zorvik ] && break
  sleep 0.1
done
[ -n "$name" ] && [ "$name" != Zorvik ] || fail "no dialog came up for the first button"
sleep 0.5
shot 03-dialog.png
xdotool key Return
for _ in $(seq 600); do
  [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = Zorvik ] && break
  sleep 0.1
done
[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = Zorvik ] || fail "the dialog \"$name\" did not close"
sleep 0.3
shot 04-dialog-closed.png

step "the menu opens"
xdotool mousemove $((wx + 170)) $((wy + menu / 2)) click 1
sleep 0.8
shot 05-menu.png
# Sound Fx, the first item, switches off: its check mark (drawn from the menu tree by its
# identifier) goes when the menu is opened again.
check="10x10+$((wx + 145))+$((wy + menu + 5))"
on=$(mean "$shots/05-menu.png" "$check")
xdotool mousemove $((wx + 185)) $((wy + menu + 10)) click 1
sleep 0.5
xdotool mousemove $((wx + 170)) $((wy + menu / 2)) click 1
sleep 0.8
shot 06-menu-sound-off.png
off=$(mean "$shots/06-menu-sound-off.png" "$check")
awk -v on="$on" -v off="$off" 'BEGIN {exit !(off > on + 0.05)}' ||
  fail "the Sound Fx check mark did not go (brightness $on, then $off)"
xdotool key Escape
sleep 0.2
xdotool key Escape
sleep 0.3

step "full screen and back"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
xdotool key F11
wait_for 60 size_is 1024x768
read -r _ _ fw fh < <(geometry)
[ "$fw" = 1024 ] && [ "$fh" = 768 ] || fail "full screen is ${fw}x$fh, expected the whole 1024x768 screen"
shot 07-full-screen.png
xdotool key F11
wait_for 60 size_is "${ww}x$wh"
read -r _ _ bw bh < <(geometry)
[ "$bw" = "$ww" ] && [ "$bh" = "$wh" ] || fail "back from full screen at ${bw}x$bh, expected ${ww}x$wh"
shot 08-windowed-again.png

step "closing the window ends the program with 0"
sleep 1  # a little more play time
close_game

query() { "$wine" reg query 'HKCU\Software\tolvo\Zorvik' /v time 2>/dev/null | tr -d '\r'; }
first=$(query | awk '$1 == "time" {print $3}')
[ -n "$first" ] || fail "no play time under HKCU\\Software\\tolvo\\Zorvik: $(query)"
query | grep -q REG_DWORD || fail "the play time is not a REG_DWORD"
step "play time after the first run: $first"

step "a second run reads it back and keeps it"
start_game
sleep 1
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
xdotool key space
sleep 2
close_game
second=$(query | awk '$1 == "time" {print $3}')
# Only finished stretches of play count, so a run closed mid-game may store 0; the value
# must be there all the same. The second run writes what it read plus what it played to a
# finish: never less.
[ $((second)) -ge $((first)) ] || fail "play time went from $first to $second: the second run lost it"
step "play time after the second run: $second"
echo "wine smoke: passed; screenshots in $shots"
