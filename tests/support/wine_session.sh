# Sourced by the Wine smoke tests, which set $work (a scratch folder), $shots (where a
# failure's screenshot goes) and $smoke_name (their name in messages) first. It gives them
# cleanup on exit, fail, step and wait_for; finds Wine ($wine, $server); starts Xvfb
# ($xpid, DISPLAY) with openbox when there is one ($wmpid); and sets up a throwaway Wine
# prefix and HOME under $work. Exits 77 (skipped) when Wine or Xvfb is missing. The
# program the test starts goes in $gpid, its output in $work/out.txt and $work/err.txt:
# start_game [ARGS...] runs $program with ARGS and waits for its window ($wid), close_game
# closes that with Alt+F4 and fails unless the program ends with 0.
xpid=
wmpid=
gpid=

source "$(dirname "${BASH_SOURCE[0]}")/children.sh"
cleanup() {
  stop_children "$gpid"
  [ -n "${WINEPREFIX:-}" ] && [ -x "$server" ] && "$server" -k 2>/dev/null
  stop_children "$wmpid" "$xpid"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$smoke_name: FAIL: $*" >&2
  echo "--- program output:" >&2
  grep -v '^ALSA lib' "$work/err.txt" >&2 2>/dev/null
  import -window root "$shots/failure.png" 2>/dev/null
  exit 1
}
step() { echo "$smoke_name: $*"; }
# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds; 1 once SECONDS have passed.
# Every check waits for its event, since Wine on a busy machine may take seconds for a step.
wait_for() {
  local until=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.1
  done
}

wine=$(command -v wine64 || command -v wine || true)
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
server=$(command -v wineserver || true)
[ -x /usr/lib/wine/wineserver ] && server=/usr/lib/wine/wineserver
if [ -z "$wine" ]; then
  echo "$smoke_name: Wine is not installed; skipped" >&2
  exit 77
fi

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.txt" &
xpid=$!
for _ in $(seq 1200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "$smoke_name: Xvfb did not start; skipped" >&2
  exit 77
fi
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
if command -v openbox >/dev/null 2>&1; then
  HOME="$work" openbox >"$work/wm.txt" 2>&1 &
  wmpid=$!
  sleep 0.5
fi

# A prefix of its own: a new user on a new machine, and nothing left behind.
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# ALSA's null device as the sound output: the game's effects go through DirectSound down
# to the driver, on a machine without a sound card.
mkdir -p "$work/home"
printf 'pcm.!default {\n  type null\n}\n' >"$work/home/.asoundrc"
export HOME="$work/home"

start_game() {
  ZORVIK_DEBUG=1 "$wine" "$program" "$@" </dev/null >"$work/out.txt" 2>"$work/err.txt" &
  gpid=$!
  wid=
  for _ in $(seq 600); do
    wid=$(xdotool search --onlyvisible --name '^Zorvik$' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window named Zorvik within 60 s"
}

close_game() {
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
}
