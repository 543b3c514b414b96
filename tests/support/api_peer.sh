# Sourced by the smoke tests of the online high scores, after their session file (which
# gives them $work and fail): start_api_peer DELAY starts tests/support/api_peer.py on a
# free loopback port ($api_url), answering after DELAY seconds and logging each request
# to $work/api.txt, and stops it on exit; api_asked PATH holds once the game asked for it.
api_peer_pid=
start_api_peer() {
  command -v python3 >/dev/null 2>&1 || { echo "$smoke_name: needs python3; skipped" >&2; exit 77; }
  local support
  support=$(dirname "${BASH_SOURCE[0]}")
  python3 "$support/api_peer.py" "$work/api-port" "$support/../../assets/attract/attract.zvr" \
    "$1" >"$work/api.txt" 2>&1 &
  api_peer_pid=$!
  trap 'stop_children "$api_peer_pid"; cleanup' EXIT
  for _ in $(seq 200); do [ -s "$work/api-port" ] && break; sleep 0.05; done
  [ -s "$work/api-port" ] || fail "the API stand-in did not start"
  api_url="http://127.0.0.1:$(cat "$work/api-port")"
}
api_asked() { grep -qF "GET $1" "$work/api.txt"; }
