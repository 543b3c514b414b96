#!/usr/bin/env bash
# A member plays a short game in the real window and registers its score through the
# game's dialogs at a real zorvik-server; the game sends the game's recording with the
# registration, the server re-plays it, stores the verdict "verified" and lists the score on
# its start page, and Info → Online high scores lists it; its Watch plays the server's copy
# of the recording in the window. Every step waits for its event (the window's state lines, the dialogs'
# debug lines, the server's answers), each within a generous deadline. Pictures of the
# dialogs are kept in <out dir>.
#   register_smoke.sh <zorvik program> <zorvik-server> <zorvik-x11-window> <out dir>
set -uo pipefail
program=$1
server=$2
window_tool=$3
out=$4
work=$(mktemp -d)
smoke_name="register smoke"
screen=1280x1024x24
source "$(dirname "$0")/../support/desktop_session.sh"
spid=
trap 'stop_children "$spid"; cleanup' EXIT

login=ann@register.example
password=secret-word-7
name="Annabel Smoke"

# The server: its own data folder, a free port, the verifier beside it, verified lists.
data=$work/server
mkdir -p "$data"
echo "$password" | "$server" --data-dir "$data" members add "$login" "$name" --confirmed \
  >/dev/null 2>"$work/admin.txt" || fail "members add: $(cat "$work/admin.txt")"
"$server" --data-dir "$data" --listen 127.0.0.1:0 --port-file "$data/port" --lists verified \
  --argon-ops 1 --argon-mem-kib 8192 2>"$work/server.txt" &
spid=$!
for _ in $(seq 1200); do [ -s "$data/port" ] && break; sleep 0.05; done
[ -s "$data/port" ] || fail "the server gave no port within 60 s: $(cat "$work/server.txt")"
base=http://127.0.0.1:$(cat "$data/port")

# The member page the game opens after the registration goes to this stand-in browser.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$1" >>"%s/opened.txt"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"

export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
lines=$work/window.txt
PATH="$work/bin:$PATH" ZORVIK_DEBUG=1 ZORVIK_STATE_LINES="$lines" \
  "$program" --server "$base" >>"$work/out.txt" 2>&1 &
zpid=$!
wid=$(timeout 60 xdotool search --sync --name '^Zorvik$' 2>/dev/null | head -1)
[ -n "$wid" ] || fail "no window named Zorvik within 60 s"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"

key() { xdotool key --window "$wid" "$@" 2>/dev/null || xdotool key "$@"; }
last() { tail -1 "$lines" 2>/dev/null; }
field() { last | sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }
wait_until() {  # wait_until SECONDS what COMMAND...: polls the command until it succeeds
  local secs=$1 what=$2; shift 2
  for _ in $(seq $((secs * 20))); do "$@" && return 0; sleep 0.05; done
  import -window root "$out/failed.png" 2>/dev/null
  fail "$what (after $secs s)"
}
press_until() {  # press_until SECONDS what KEY COMMAND...: the key, again each second
  local secs=$1 what=$2 k=$3; shift 3
  for _ in $(seq "$secs"); do
    "$@" && return 0
    key "$k"
    for _ in $(seq 20); do "$@" && return 0; sleep 0.05; done
  done
  fail "$what (after $secs s)"
}
scene_is() { [ "$(field scene)" = "$1" ]; }
cell_is() { [ "$(field cell)" = "$1" ]; }
scored() { [ "$(field score)" -gt 0 ] 2>/dev/null; }
dialogs_open() { grep -c '^zorvik: dialog [0-9]* .* open$' "$work/out.txt"; }
dialog_count_is() { [ "$(dialogs_open)" -ge "$1" ]; }
registered() {  # the member's report of the game's score, with the verdict "verified"
  "$server" --data-dir "$data" reports list >"$work/reports.txt" 2>&1 &&
    awk -F'\t' -v l="$login" -v s="$score" '$3 == l && $4 == s && $8 == "verified" {f = 1}
      END {exit !f}' "$work/reports.txt"
}
listed() { curl -s "$base/" | grep -q "$name"; }

# The game: from the title to the DJ booth, the music on for points, then nothing until
# the guests' warnings end it.
wait_until 60 "the title never showed" scene_is title
press_until 30 "Space on the title started no game" space scene_is play
press_until 30 "Right never reached the booth" Right cell_is 1,0
press_until 30 "Space at the booth scored nothing" space scored
score=$(field score)
wait_until 120 "the game never ended" scene_is gameover

# The question whether to register the new best: Yes (its default button).
wait_until 60 "no question after the game over" dialog_count_is 1
grep -q "^zorvik: dialog 135 " "$work/out.txt" || fail "the first dialog is not the question"
import -window root "$out/01-register-question.png" 2>/dev/null
key Return
# The registration dialog, its login field focused: the login, Tab, the password, Enter.
wait_until 60 "no registration dialog" grep -q '^zorvik: dialog 131 ' "$work/out.txt"
grep -q "^zorvik: dialog 131 \"[^\"]*($score)\" open" "$work/out.txt" ||
  fail "the registration dialog does not name the score $score"
field_active() { grep -q "^zorvik: dialog field $1 active" "$work/out.txt"; }
wait_until 60 "the login field never took the keys" field_active 1003
xdotool type --delay 20 "$login"
key Tab
wait_until 60 "Tab never moved to the password field" field_active 1004
xdotool type --delay 20 "$password"
import -window root "$out/02-registration-filled.png" 2>/dev/null
key Return
# Registered: the message offers the member page; OK opens it.
wait_until 60 "no message after the registration" dialog_count_is 3
import -window root "$out/03-registered.png" 2>/dev/null
key Return
wait_until 60 "the member page was not opened" grep -qs "ticket=" "$work/opened.txt"

# The server re-played the game the window sent and lists it.
wait_until 120 "the report is not verified: $(cat "$work/reports.txt" 2>/dev/null)" registered
wait_until 60 "the start page does not list $name" listed
curl -s "$base/" >"$work/start.html"
grep -q "<td>$name</td><td class=\"score\">$score</td>" "$work/start.html" ||
  fail "the start page does not list $name with $score points"

# The game goes on as after any new best: the local table asks for a name (OK keeps the
# one it offers); then the window closes as always.
wait_until 60 "the local high-score table did not ask for a name" \
  grep -q '^zorvik: dialog 142 ' "$work/out.txt"
ticked=$(wc -l <"$lines")
key Return
ticks_again() { [ "$(wc -l <"$lines")" -gt "$ticked" ]; }
wait_until 60 "the game did not go on after the name dialog" ticks_again

# Info → Online high scores lists the game as verified, and Watch plays the server's copy
# of its recording in the window.
geometry() { xwininfo -id "$wid" | awk '/Absolute upper-left X:/ {x=$4}
  /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} END {print x, y, w}'; }
read -r wx wy ww <<<"$(geometry)"
zoom=$((ww / 532))
click() { xdotool mousemove $((wx + $1 * zoom)) $((wy + $2 * zoom)) click 1; sleep 0.5; }
click 90 9    # Info
click 90 96   # its fifth item
wait_until 60 "the online high scores did not open" grep -q '^zorvik: dialog 143 ' "$work/out.txt"
# The server's log names the API's requests without their query and id.
api_answers() { grep -c '"method":"GET","path":"/api/[a-z0-9/]*","status":200' "$work/server.txt"; }
served() { [ "$(api_answers)" -ge "$1" ]; }
wait_until 60 "the server was not asked for its lists" served 2
sleep 1
import -window root "$out/04-online-high-scores.png" 2>/dev/null
click 467 85  # Watch in the first row
wait_until 60 "Watch did not download the recording" served 3
sleep 2
import -window root "$out/05-watching-the-registered-game.png" 2>/dev/null
grep -q "cannot be shown" "$work/out.txt" && fail "the downloaded recording was not shown"
"$window_tool" close "$wid" || fail "could not send the close request"
gone() { ! kill -0 "$zpid" 2>/dev/null; }
wait_until 60 "still running after the close request" gone
wait "$zpid" || fail "exit code $? after closing"
zpid=
echo "register smoke: a game of $score points registered from the window, verified and listed"
