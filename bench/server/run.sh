#!/usr/bin/env bash
# Server benchmarks, side by side in one run (not part of the test command):
#  1. the start page against nginx serving the same bytes as a file (one worker per core),
#     with wrk given as many threads as it takes for nginx's figure to stop rising, at 64
#     connections and with 1,000 keep-alive connections; /healthz and the member page too;
#     100,000 members and 1,000,000 reports in SQLite;
#  2. honest requests while 10,000 idle and 1,000 trickling connections are held open;
#  3. memory with 100 hostile connections (endless header lines, endless chunked bodies);
#  4. reports per second at the default hash settings, alone and under page load, and the
#     pages' p99 while reports are posted;
#  5. kill -9 during a load of reports, restart, check every acknowledged report (SQLite and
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
ulimit -n "$(ulimit -Hn)"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
pids=()
source tests/support/children.sh
cleanup() { stop_children "${pids[@]}"; }
trap cleanup EXIT

start_server() {  # DATA_DIR EXTRA...: sets srv_pid, srv_port
  local dir=$1; shift
  rm -f "$dir/port"
  "$bin" --data-dir "$dir" --listen 127.0.0.1:0 --port-file "$dir/port" --access-log false \
    --connections-per-address 100000 "$@" 2>>"$dir/server.log" &
  srv_pid=$!
  pids+=("$srv_pid")
  for _ in $(seq 200); do [ -s "$dir/port" ] && break; sleep 0.05; done
  srv_port=$(cat "$dir/port")
}
rss_kib() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
rss() { echo "$(( $(rss_kib "$1") / 1024 )) MB"; }
threads=2
wrk_run() {  # CONNECTIONS URL [HEADER]: prints "rate p50 p99"
  local out
  if [ $# -ge 3 ]; then out=$(wrk -t"$threads" -c"$1" -d"${secs}s" --latency -H "$3" "$2"); else out=$(wrk -t"$threads" -c"$1" -d"${secs}s" --latency "$2"); fi
  awk '/Requests\/sec/ {r=$2} $1=="50%" {p50=$2} $1=="99%" {p99=$2} END {print r, p50, p99}' <<<"$out"
}
wrk_line() {  # NAME CONNECTIONS URL [HEADER]
  local name=$1; shift
  read -r rate p50 p99 < <(wrk_run "$@")
  printf '%-40s %10s req/s   p50 %8s   p99 %8s\n' "$name" "$rate" "$p50" "$p99"
}
load() { awk '{print $1, $2, $3}' /proc/loadavg; }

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

# The seeded reports carry no recordings, so only "all" lists them: the page a player sees
# once the lists are full.
start_server "$big" --lists all
base=http://127.0.0.1:$srv_port
echo "machine: $(nproc) cores, load average $(load) at the start"
echo "server: pid $srv_pid, defaults (Argon2id ops=2 mem=64 MiB); RSS idle $(rss "$srv_pid")"

# A logged-in session for the member page.
jar=$work/cookies
curl -s -c "$jar" "$base/user/default.asp" -o "$work/login.html"
csrf=$(grep -o 'name="csrf" value="[^"]*"' "$work/login.html" | head -1 | sed 's/.*value="//; s/"//')
curl -s -b "$jar" -c "$jar" -o /dev/null --data-urlencode "csrf=$csrf" --data-urlencode "login=bench@bench.example" \
  --data-urlencode "password=benchpass" "$base/login"
cookie="Cookie: $(awk '$6=="zc"||$6=="zs" {printf "%s=%s; ", $6, $7}' "$jar")"

# nginx serving the same bytes as the start page, set up as its users do: one worker per core.
www=$work/www
mkdir -p "$www/logs"
curl -s "$base/" -o "$www/index.html"
nport=$(free_port)
cat >"$www/nginx.conf" <<CONF
worker_processes auto;
worker_rlimit_nofile 20000;
pid $www/nginx.pid;
error_log $www/logs/error.log;
events { worker_connections 16000; }
http {
  access_log off;
  keepalive_requests 1000000;
  server { listen 127.0.0.1:$nport backlog=4096; root $www; location / { try_files /index.html =404; } }
}
CONF
nginx -p "$www" -c "$www/nginx.conf" -g 'daemon off;' &
pids+=("$!")
sleep 0.5
nurl=http://127.0.0.1:$nport/index.html
echo "start page: $(wc -c <"$www/index.html") bytes"

echo
echo "== wrk threads: nginx at 64 connections until its figure stops rising =="
best=0
for t in 2 4 8 12 16; do
  threads=$t
  read -r rate _ _ < <(wrk_run 64 "$nurl")
  printf '  -t%-3s %10s req/s\n' "$t" "$rate"
  if python3 -c "import sys; sys.exit(0 if float('$rate') > 1.05 * float('$best') else 1)"; then
    best=$rate; chosen=$t
  else
    break
  fi
done
threads=$chosen
echo "  using -t$threads"

echo
echo "== pages alone (wrk -t$threads, ${secs}s each; load $(load)) =="
wrk_line "nginx, saved start page, 64 conn" 64 "$nurl"
wrk_line "start page (lists), 64 conn" 64 "$base/"
wrk_line "nginx, saved start page, 1000 conn" 1000 "$nurl"
wrk_line "start page (lists), 1000 conn" 1000 "$base/"
wrk_line "/healthz, 64 conn" 64 "$base/healthz"
wrk_line "member page (logged in), 64 conn" 64 "$base/user/default.asp" "$cookie"
echo "RSS after the page load: $(rss "$srv_pid")"

echo
echo "== honest requests while 10,000 idle and 1,000 trickling connections are held =="
idle0=$(rss_kib "$srv_pid")
python3 $here/hold.py "$srv_port" $((secs * 2 + 15)) --idle 10000 --trickle 1000 2>"$work/hold.log" &
hpid=$!
for _ in $(seq 60); do
  n=$(tail -1 "$work/hold.log" 2>/dev/null | awk '{print $2 + $4}')
  [ "${n:-0}" -ge 11000 ] && break; sleep 0.5
done
echo "held: $(tail -1 "$work/hold.log"); server RSS $(rss "$srv_pid") ($(( ($(rss_kib "$srv_pid") - idle0) / 1024 )) MB above before)"
wrk_line "start page (lists), 64 conn" 64 "$base/"
wrk_line "member page (logged in), 64 conn" 64 "$base/user/default.asp" "$cookie"
echo "held at the end: $(tail -1 "$work/hold.log"); RSS $(rss "$srv_pid")"
wait "$hpid" || true
tail -1 "$work/hold.log"

echo
echo "== 100 hostile connections: 50 endless header lines, 50 endless chunked bodies =="
sleep 2
idle1=$(rss_kib "$srv_pid")
python3 $here/hold.py "$srv_port" $((secs + 5)) --headers 50 --chunked 50 2>"$work/hostile.log" >"$work/hostile.out" &
hpid=$!
peak=$idle1
for _ in $(seq $((secs * 4))); do
  r=$(rss_kib "$srv_pid"); [ "$r" -gt "$peak" ] && peak=$r; sleep 0.25
done
wait "$hpid" || true
echo "RSS before $((idle1 / 1024)) MB, peak $((peak / 1024)) MB: $(( (peak - idle1) / 1024 )) MB above; $(cat "$work/hostile.out")"
r=$(curl -s -o /dev/null -w '%{http_code}' "$base/"); echo "start page afterwards: $r"

echo
echo "== reports at the default hash settings (4 clients) =="
python3 $here/reports.py "$base" bench@bench.example benchpass 4 "$secs" "$work/acks-alone" | sed 's/^/alone: /'
python3 $here/reports.py "$base" bench@bench.example benchpass 4 $((secs * 2 + 2)) "$work/acks-load" | sed 's/^/under page load: /' &
rpid=$!
sleep 1
wrk_line "start page while reports are posted" 64 "$base/"
wrk_line "member page while reports are posted" 64 "$base/user/default.asp" "$cookie"
echo "RSS under pages + reports: $(rss "$srv_pid")"
wait "$rpid"
echo "load average at the end: $(load)"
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
