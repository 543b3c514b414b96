# Sourced by the Wine smoke tests: finds Wine (wine, server), starts Xvfb (xpid, DISPLAY)
# with openbox when there is one (wmpid), and sets up a throwaway Wine prefix and HOME
# under $work. Exits 77 (skipped) when Wine or Xvfb is missing. Needs $work and $smoke_name (the
# test's name for its messages).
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
