#!/usr/bin/env bash
# The desktop as a new player meets it, in the real program on a 1920 × 1080 virtual screen
# with a window manager: the window opens at the largest zoom that fits (3×), zoom changes
# from the menu and the keys and is kept for the next start, pause and pause in the
# background, F12 writes a screenshot, full screen shows the window's screen scaled as one
# and gives the window back where it stood. A picture of each step is kept in <out dir>.
#   desktop_smoke.sh <zorvik program> <zorvik-x11-window> <out dir>
set -uo pipefail
program=$1
window_tool=$2
out=$3
work=$(mktemp -d)
smoke_name="desktop smoke"
screen=1920x1080x24
source "$(dirname "$0")/../support/desktop_session.sh"

export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" XDG_PICTURES_DIR="$work/pictures"

geometry() {  # x y w h of the window's client area
  xwininfo -id "$wid" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
size() { geometry | awk '{print $3 "x" $4}'; }
wait_size() {  # wait_size WxH what
  for _ in $(seq 600); do [ "$(size)" = "$1" ] && return 0; sleep 0.05; done  # 30 s
  fail "$2: window is $(size), expected $1"
}
wait_log() {  # wait_log pattern count what
  for _ in $(seq 600); do  # 30 s
    [ "$(grep -c -- "$1" "$work/out.txt")" -ge "$2" ] && return 0
    sleep 0.05
  done
  fail "$3: no \"$1\" in the program's output"
}
shot() { sleep 0.3; import -window root "$out/$1.png" 2>/dev/null || fail "no picture of $1"; }
start() {
  ZORVIK_DEBUG=1 "$program" >>"$work/out.txt" 2>&1 &
  zpid=$!
  wid=$(timeout 60 xdotool search --sync --name '^Zorvik$' 2>/dev/null | head -1)
  [ -n "$wid" ] || fail "no window named Zorvik within 60 s"
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  sleep 0.3
}
stop() {
  "$window_tool" close "$wid" || fail "could not send the close request"
  local started=$(date +%s%N)
  while kill -0 "$zpid" 2>/dev/null; do
    [ $(( ($(date +%s%N) - started) / 1000000 )) -le 30000 ] || fail "still running 30 s after close"
    sleep 0.02
  done
  wait "$zpid" || fail "exit code $? after closing"
  zpid=
}
# Clicks a point of the window given in logical pixels (the 532 × 319 screen) at zoom $1.
click() { read -r x y _ _ <<<"$(geometry)"; xdotool mousemove $((x + $2 * $1)) $((y + $3 * $1)) click 1; sleep 0.4; }

# 1. First start: 3× (1596 × 957), centred.
start
wait_size 1596x957 "first start"
read -r x y _ _ <<<"$(geometry)"
[ $((x * 2 + 1596)) -ge 1916 ] && [ $((x * 2 + 1596)) -le 1924 ] || fail "not centred: x $x"
shot 01-first-start-3x

# 2. Ctrl+Minus: 2×.
xdotool key ctrl+minus
wait_size 1064x638 "Ctrl+Minus"
shot 02-ctrl-minus-2x

# 3. Settings → Zoom → 1× from the menu.
click 2 182 9; click 2 180 45; click 2 349 66
wait_size 532x319 "Settings, Zoom, 1x"
shot 03-menu-zoom-1x
stop

# 4. The next start keeps 1×; Ctrl+0 fits the screen again.
start
wait_size 532x319 "next start"
shot 04-next-start-kept-1x
xdotool key ctrl+0
wait_size 1596x957 "Ctrl+0"

# 5. A game, paused with P: a band over the frozen picture; the paused program idles.
xdotool key space
sleep 2
xdotool key space
sleep 1
xdotool key p
wait_log "zorvik: paused" 1 "P"
shot 05-paused
ticks0=$(awk '{print $14 + $15}' "/proc/$zpid/stat")
sleep 10
ticks1=$(awk '{print $14 + $15}' "/proc/$zpid/stat")
hz=$(getconf CLK_TCK)
paused_cpu=$(awk -v a="$ticks0" -v b="$ticks1" -v hz="$hz" 'BEGIN { printf "%.2f", (b - a) / hz / 10 * 100 }')
xdotool key p
wait_log "zorvik: resumed" 1 "P again"

# 6. Minimised while playing: paused, and still paused when restored, until a key.
sleep 1
xdotool windowminimize "$wid"
wait_log "zorvik: paused" 2 "minimise"
sleep 0.5
xdotool windowactivate "$wid" 2>/dev/null
sleep 0.8
shot 06-auto-paused-after-restore
[ "$(grep -c 'zorvik: resumed' "$work/out.txt")" -eq 1 ] || fail "restoring resumed by itself"
xdotool windowfocus "$wid" 2>/dev/null
xdotool key space
wait_log "zorvik: resumed" 2 "Space after restore"

# 7. F12: an 800 × 600 PNG in the picture folder, and a note on screen.
xdotool key F12
for _ in $(seq 600); do ls "$work/pictures/Zorvik/"*.png >/dev/null 2>&1 && break; sleep 0.05; done
file=$(ls "$work/pictures/Zorvik/"*.png 2>/dev/null | head -1)
[ -n "$file" ] || fail "F12 wrote no picture"
[ "$(identify -format '%wx%h' "$file")" = "800x600" ] || fail "the screenshot is not 800x600"
cp "$file" "$out/07-f12-file.png"
shot 07-f12-note

# 8. Full screen: the same screen at 3×, centred on black; the menu bar as wide as the
# picture and buttons, right above them. Back to the window where it stood.
xdotool windowmove "$wid" 100 40
sleep 0.5
before=$(geometry)
xdotool key F11
wait_size 1920x1080 "F11"
shot 08-full-screen
# Light menu bar from x 162 to 1757 at y 61..117; black outside it, on both sides.
bar=$(convert "$out/08-full-screen.png" -crop 1590x50+165+64 +repage -colorspace gray -format '%[fx:mean]' info:)
left=$(convert "$out/08-full-screen.png" -crop 150x1080+0+0 +repage -colorspace gray -format '%[fx:maxima]' info:)
right=$(convert "$out/08-full-screen.png" -crop 150x1080+1770+0 +repage -colorspace gray -format '%[fx:maxima]' info:)
top=$(convert "$out/08-full-screen.png" -crop 1920x55+0+0 +repage -colorspace gray -format '%[fx:maxima]' info:)
awk -v b="$bar" -v l="$left" -v r="$right" -v t="$top" 'BEGIN { exit !(b > 0.6 && l < 0.05 && r < 0.05 && t < 0.05) }' ||
  fail "full screen is not the window's screen at 3x (bar $bar, left $left, right $right, top $top)"
xdotool key F11
wait_size 1596x957 "F11 again"
sleep 0.3
[ "$(geometry)" = "$before" ] || fail "the window came back at $(geometry), not $before"
shot 09-back-from-full-screen

# 9. Settings → Controls…: the dialog over the game; Key for "Serve" and X changes it,
# Key for "Move left" and X is refused; Cancel closes it.
click 3 182 9; click 3 190 96
sleep 0.5
shot 10-controls-dialog
click 3 391 147; xdotool key x; sleep 0.4
click 3 391 62; xdotool key x; sleep 0.4
shot 11-controls-conflict-refused
click 3 415 277
sleep 0.5
kill -0 "$zpid" 2>/dev/null || fail "the program ended with the controls dialog"

stop
echo "desktop smoke: 3x at first start, zoom by keys and menu kept, pause and auto-pause" \
  "(paused: $paused_cpu % of a core), F12 $(basename "$file"), full screen and back; pictures in $out"
