# Sourced by the real-window smoke tests, which set $work (a scratch folder), $out (where
# the pictures go), $smoke_name (their name in messages) and $screen (the virtual screen,
# e.g. 1920x1080x24) first. It gives them cleanup on exit (the game in $zpid, stopped or
# not) and fail; starts Xvfb ($xpid, DISPLAY) and openbox ($wmpid). Exits 77 (skipped)
# when openbox or Xvfb is missing. The game's output goes in $work/out.txt.
xpid=
wmpid=
zpid=
mkdir -p "$out"
rm -f "$out"/*.png

source "$(dirname "${BASH_SOURCE[0]}")/children.sh"
cleanup() {
  signal_children CONT "$zpid"
  stop_children "$zpid" "$wmpid" "$xpid"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$smoke_name: FAIL: $*" >&2
  echo "--- program output:" >&2
  cat "$work/out.txt" >&2 2>/dev/null
  exit 1
}

command -v openbox >/dev/null 2>&1 || { echo "$smoke_name: needs openbox; skipped" >&2; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/virtual_display.sh"
start_virtual_display "$work" "$screen" ||
  { echo "$smoke_name: Xvfb did not start; skipped" >&2; exit 77; }
HOME="$work" openbox >"$work/wm.txt" 2>&1 &
wmpid=$!
sleep 0.7
