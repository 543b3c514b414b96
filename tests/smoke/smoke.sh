#!/usr/bin/env bash
# Starts the real program on a virtual X server and checks what a user would notice first:
# the window opens at its size, a key reaches it, the picture and the button column are
# drawn, and closing the window ends the program at once with exit code 0.
#   smoke.sh <zorvik program> <zorvik-x11-window>
set -uo pipefail
program=$1
window_tool=$2
work=$(mktemp -d)
xpid=
wmpid=
zpid=

source "$(dirname "$0")/../support/children.sh"
cleanup() {
  stop_children "$zpid" "$wmpid" "$xpid"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "smoke: FAIL: $*" >&2
  echo "--- program output:" >&2
  cat "$work/out.txt" >&2 2>/dev/null
  exit 1
}

source "$(dirname "$0")/../support/virtual_display.sh"
if ! start_virtual_display "$work" 1024x768x24; then
  echo "smoke: Xvfb did not start; skipped" >&2
  exit 77
fi

# With a window manager the title-bar buttons can be tried too.
if command -v openbox >/dev/null 2>&1; then
  HOME="$work" openbox >"$work/wm.txt" 2>&1 &
  wmpid=$!
  sleep 0.5
fi

# A settings folder of its own, so the test never touches the user's.
ZORVIK_DEBUG=1 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" \
  "$program" >"$work/out.txt" 2>&1 &
zpid=$!

wid=$(timeout 60 xdotool search --sync --name '^Zorvik$' 2>/dev/null | head -1)
[ -n "$wid" ] || fail "no window named Zorvik within 60 s"

# 532 × 300 client area plus the 19-pixel menu bar, at scale 1 on a 1024 × 768 screen.
size=$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = "532x319" ] || fail "window is $size, expected 532x319"

xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.2
xdotool key space
for _ in $(seq 600); do
  grep -q 'key 0x20 down' "$work/out.txt" && break
  sleep 0.05
done
grep -q 'key 0x20 down' "$work/out.txt" || fail "the Space key did not reach the program"

sleep 0.3   # a few frames after the key
import -window "$wid" "$work/shot.png" 2>/dev/null || fail "no screenshot"
# The picture: many colours and real contrast, not a cleared area.
colours=$(convert "$work/shot.png" -crop 400x300+0+19 +repage -format '%k' info:)
spread=$(convert "$work/shot.png" -crop 400x300+0+19 +repage -colorspace gray -format '%[fx:standard_deviation]' info:)
awk -v c="$colours" -v s="$spread" 'BEGIN { exit !(c > 64 && s > 0.05) }' ||
  fail "the picture looks empty ($colours colours, spread $spread)"
# The button column: light faces at x 401..530 from y 2 down, on the black background.
face=$(convert "$work/shot.png" -crop 120x280+406+25 +repage -colorspace gray -format '%[fx:mean]' info:)
gap=$(convert "$work/shot.png" -crop 1x300+400+19 +repage -colorspace gray -format '%[fx:mean]' info:)
awk -v f="$face" -v g="$gap" 'BEGIN { exit !(f > 0.5 && g < 0.1) }' ||
  fail "no button column (face brightness $face, gap $gap)"

if [ -n "$wmpid" ]; then
  # The maximise button switches to full screen (the whole 1024 × 768 screen), F11 back.
  "$window_tool" maximise "$wid" || fail "could not send the maximise request"
  for _ in $(seq 600); do
    size=$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    [ "$size" = "1024x768" ] && break
    sleep 0.05
  done
  [ "$size" = "1024x768" ] || fail "maximise gave $size, expected full screen 1024x768"
  xdotool key F11
  for _ in $(seq 600); do
    size=$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    [ "$size" = "532x319" ] && break
    sleep 0.05
  done
  [ "$size" = "532x319" ] || fail "F11 in full screen gave $size, expected the 532x319 window"
  fullscreen="full screen and back, "
fi

start=$(date +%s%N)
"$window_tool" close "$wid" || fail "could not send the close request"
while kill -0 "$zpid" 2>/dev/null; do
  elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$elapsed" -le 30000 ] || fail "still running 30 s after the close request"
  sleep 0.02
done
wait "$zpid"
rc=$?
zpid=
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$rc" -eq 0 ] || fail "exit code $rc after closing"
echo "smoke: window $size, key seen, picture $colours colours, ${fullscreen:-}closed in $elapsed ms with code 0"
