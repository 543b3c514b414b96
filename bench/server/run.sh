#!/usr/bin/env bash
# Server benchmarks, side by side in one run (not part of the test command):
#  1. wrk (2 threads, 64 connections) on loopback against /healthz, the start page, the
#     logged-in member page, and nginx serving a saved copy of the start page, with
#     100,000 members and 1,000,000 reports in SQLite;
#  2. the same pages while reports are posted at the rate the password hash allows;
#  3. RSS of the server at idle and under the page load;
#  4. kill -9 during a load of reports, restart, check every acknowledged report (SQLite and
#     PostgreSQL).
# Usage: bench/server/run.sh [SECONDS_PER_RUN]
set -euo pipefail
cd "$(dirname "$0")/../.."
secs=${1:-10}
here=bench/server
scripts/bootstrap
cmake --preset release >/dev/null
cmake --build --preset release --target zorvik-server >/dev/null
bin=$PWD/build/release/server/zorvik-server
work=$PWD/build/release/bench-server
mkdir -p "$work"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

start_server() {  # DATA_DIR EXTRA...: sets srv_pid, srv_port
  local dir=$1; shift
  rm -f "$dir/port"
  "$bin" --data-dir "$dir" --listen 127.0.0.1:0 --port-file "$dir/port" --access-log false "$@" 2>>"$dir/server.log" &
  srv_pid=$!
  pids+=("$srv_pid")
  for _ in $(seq 200); do [ -s "$dir/port" ] && break; sleep 0.05; done
  srv_port=$(cat "$dir/port")
}
rss() { awk '/VmRSS/ {print $2 " KiB"}' "/proc/$1/status"; }
wrk_line() {  # NAME URL [HEADER]
  local out
  if [ $# -ge 3 ]; then out=$(wrk -t2 -c64 -d"${secs}s" --latency -H "$3" "$2"); else out=$(wrk -t2 -c64 -d"${secs}s" --latency "$2"); fi
  local rate p50 p99
  rate=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p50=$(awk '$1=="50%" {print $2}' <<<"$out")
  p99=$(awk '$1=="99%" {print $2}' <<<"$out")
  printf '%-34s %10s req/s   p50 %8s   p99 %8s\n' "$1" "$rate" "$p50" "$p99"
}

# --- the seeded database (kept between runs) ---
big=$work/big
if [ ! -f "$big/seeded" ]; then
  rm -rf "$big" && mkdir -p "$big"
  "$bin" --data-dir "$big" migrate >/dev/null
  echo "benchpass" | "$bin" --data-dir "$big" members add bench@bench.example "Bench" --confirmed >/dev/null
  hash=$(python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT password_hash FROM members").fetchone()[0])' "$big/zorvik.db")
  python3 $here/seed.py "$big/zorvik.db" "$hash" 100000 1000000
  touch "$big/seeded"
fi

start_server "$big"
base=http://127.0.0.1:$srv_port
echo "server: pid $srv_pid, Argon2id ops=2 mem=64 MiB, 2 hash workers; RSS idle $(rss "$srv_pid")"

# A logged-in session for the member page.
jar=$work/cookies
curl -s -c "$jar" "$base/user/default.asp" -o "$work/login.html"
csrf=$(grep -o 'name="csrf" value="[^"]*"' "$work/login.html" | head -1 | sed 's/.*value="//; s/"//')
curl -s -b "$jar" -c "$jar" -o /dev/null --data-urlencode "csrf=$csrf" --data-urlencode "login=bench@bench.example" \
  --data-urlencode "password=benchpass" "$base/login"
cookie="Cookie: $(awk '$6=="zc"||$6=="zs" {printf "%s=%s; ", $6, $7}' "$jar")"

# nginx serving the same bytes as the start page.
www=$work/www
mkdir -p "$www/logs"
curl -s "$base/" -o "$www/index.html"
nport=$(free_port)
cat >"$www/nginx.conf" <<CONF
worker_processes 2;
pid $www/nginx.pid;
error_log $www/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  server { listen 127.0.0.1:$nport; root $www; location / { try_files /index.html =404; } }
}
CONF
nginx -p "$www" -c "$www/nginx.conf" -g 'daemon off;' &
pids+=("$!")
sleep 0.5
echo "start page: $(wc -c <"$www/index.html") bytes"
echo
echo "== pages alone (wrk -t2 -c64, ${secs}s each) =="
wrk_line "/healthz" "$base/healthz"
wrk_line "start page (lists)" "$base/"
wrk_line "member page (logged in)" "$base/user/default.asp" "$cookie"
wrk_line "nginx, saved start page" "http://127.0.0.1:$nport/index.html"
echo "RSS after the page load: $(rss "$srv_pid")"

echo
echo "== pages while reports are posted (4 report clients) =="
python3 $here/reports.py "$base" bench@bench.example benchpass 4 $((secs * 2 + 2)) "$work/acks-load" &
rpid=$!
sleep 1
wrk_line "start page (lists)" "$base/"
wrk_line "member page (logged in)" "$base/user/default.asp" "$cookie"
echo "RSS under pages + reports: $(rss "$srv_pid")"
wait "$rpid"
kill "$srv_pid"; wait "$srv_pid" 2>/dev/null || true

# --- kill -9 during a report load ---
kill_test() {  # NAME DATABASE
  local dir=$work/kill-$1
  rm -rf "$dir" && mkdir -p "$dir"
  local args=(--database "$2" --argon-ops 1 --argon-mem-kib 8192)
  "$bin" --data-dir "$dir" "${args[@]}" migrate >/dev/null
  echo "secret1" | "$bin" --data-dir "$dir" "${args[@]}" members add k@bench.example K --confirmed >/dev/null
  start_server "$dir" "${args[@]}"
  python3 $here/reports.py "http://127.0.0.1:$srv_port" k@bench.example secret1 8 4 "$dir/acks" >"$dir/load.txt" &
  local lpid=$!
  sleep 2
  kill -9 "$srv_pid"
  wait "$lpid" || true
  start_server "$dir" "${args[@]}"
  local port=$srv_port
  kill "$srv_pid"; wait "$srv_pid" 2>/dev/null || true
  python3 - "$2" "$dir/acks" "$1" <<'PY'
import sys
db, acks, name = sys.argv[1], sys.argv[2], sys.argv[3]
acked = {int(x) for x in open(acks).read().split()}
if db.startswith("postgresql://"):
    import subprocess
    q = lambda s: subprocess.run(["psql", db, "-Atc", s], capture_output=True, text=True, check=True).stdout.split()
else:
    import sqlite3
    con = sqlite3.connect(db)
    q = lambda s: [str(r[0]) for r in con.execute(s)]
stored = {int(x) for x in q("SELECT score FROM reports")}
tickets = int(q("SELECT COUNT(*) FROM tokens WHERE kind = 'ticket'")[0])
missing = acked - stored
print(f"kill -9 ({name}): {len(acked)} acknowledged before the kill, {len(stored)} stored, "
      f"{len(missing)} acknowledged but missing, {len(stored) - tickets} stored without their ticket")
sys.exit(1 if missing or tickets != len(stored) else 0)
PY
}
echo
echo "== kill -9 during reports =="
kill_test sqlite "$work/kill-sqlite/zorvik.db"
pg=$work/pg
if server/tests/pg_cluster.sh start "$pg" >/dev/null; then
  kill_test postgresql "$(cat "$pg/url")"
  server/tests/pg_cluster.sh stop "$pg"
fi
