#!/usr/bin/env bash
# Verified scores, side by side in one run (not part of the test command):
#  1. zorvik_bench_verify: a long recorded game re-played by the whole zorvik-verify process
#     (plain, and sandboxed as the server runs it) beside the same re-play in-process;
#  2. report-to-listed time on loopback: a real zorvik-server on SQLite (and PostgreSQL when
#     a throwaway cluster starts), N registrations at once (report, upload, verdict), each
#     timed until its member's name is on the start page; p50 and p99 at 1, 4 and 8 at once;
#  3. the start page's latency (wrk) alone and while the verifiers run flat out, with the
#     default two workers and with one per core.
# Usage: bench/verify/run.sh [SECONDS_PER_WRK_RUN]
set -euo pipefail
cd "$(dirname "$0")/../.."
secs=${1:-10}
here=bench/verify
cmake --preset release >/dev/null
cmake --build --preset release --target zorvik-server zorvik-verify zorvik-headless \
  zorvik_bench_verify >/dev/null
bin=$PWD/build/release/server/zorvik-server
headless=$PWD/build/release/src/zorvik-headless
work=$PWD/build/release/bench-verify
rm -rf "$work" && mkdir -p "$work"
pids=()
source tests/support/children.sh
cleanup() { stop_children "${pids[@]}"; }
trap cleanup EXIT
load() { awk '{print $1, $2, $3}' /proc/loadavg; }
cores=$(nproc)
echo "machine: $cores cores, $(awk '/MemTotal/ {printf "%d GB", $2 / 1048576}' /proc/meminfo)," \
  "load average $(load) at the start"

echo
echo "== 1. verification throughput (one process at a time: one core) =="
build/release/bench/verify/zorvik_bench_verify --benchmark_counters_tabular=true 2>/dev/null

# Games from seeds of their own (other start states), each of more than nothing: eight for
# the registrations at once, 32 to keep every verifier busy.
games=$work/games.tsv
: >"$games"
printf 'ticks 1100\n@3 space\n@10 right\n@12 space\n@60 down\n@70 space\n@72 space\n@74 space\n@150 space\n' \
  >"$work/game.keys"
members=32
for seed in $(seq 1 200); do
  [ "$(wc -l <"$games")" -ge "$members" ] && break
  rec=$work/game-$seed.zvr
  "$headless" --seed "$seed" --record "$rec" "$work/game.keys" >/dev/null 2>&1 || continue
  line=$("$headless" --verify "$rec" || true)
  score=$(sed -n 's/^score=\([0-9]*\) .* playtime=\([0-9]*\) match$/\1/p' <<<"$line")
  playtime=$(sed -n 's/^score=\([0-9]*\) .* playtime=\([0-9]*\) match$/\2/p' <<<"$line")
  [ -n "$score" ] && [ "$score" -gt 0 ] || continue
  i=$(($(wc -l <"$games") + 1))
  printf 'm%d@bench.example\tbench-pass-%d\tBench Player %02d\t%s\t%s\t%s\n' \
    "$i" "$i" "$i" "$score" "$playtime" "$rec" >>"$games"
done
[ "$(wc -l <"$games")" -ge "$members" ] || { echo "not enough games with points"; exit 1; }

# A database with the members in it, copied for each round (SQLite) or restored (PostgreSQL).
start_server() {  # DATA_DIR EXTRA...: sets srv_pid, base
  local dir=$1; shift
  rm -f "$dir/port"
  "$bin" --data-dir "$dir" --listen 127.0.0.1:0 --port-file "$dir/port" --access-log false \
    --lists verified "$@" 2>>"$dir/server.log" &
  srv_pid=$!
  pids+=("$srv_pid")
  for _ in $(seq 400); do [ -s "$dir/port" ] && break; sleep 0.05; done
  base=http://127.0.0.1:$(cat "$dir/port")
}
stop_server() { kill "$srv_pid"; wait "$srv_pid" 2>/dev/null || true; }
add_members() {  # DATA_DIR EXTRA...
  local dir=$1 login password name; shift
  "$bin" --data-dir "$dir" "$@" migrate >/dev/null
  while IFS=$'\t' read -r login password name _; do
    echo "$password" | "$bin" --data-dir "$dir" "$@" members add "$login" "$name" --confirmed >/dev/null
  done <"$games"
}
percentiles() {  # FILE: p50 and p99 of each column (API, start page) of FILE's lines
  python3 - "$1" <<'PY'
import math, sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
out = [f"n {len(rows):3d}"]
for col, what in ((0, "API"), (1, "start page")):
    v = sorted(float(r[col]) for r in rows)
    pick = lambda q: v[min(len(v) - 1, max(0, math.ceil(len(v) * q) - 1))]
    out.append(f"{what}: p50 {pick(0.50):6.0f} ms p99 {pick(0.99):6.0f} ms")
print("   ".join(out))
PY
}

template=$work/template
mkdir -p "$template"
add_members "$template"

echo
echo "== 2. report to listed (report, upload, re-play, start page), fresh database per round =="
samples=48
run_level() {  # NAME AT_ONCE FRESH_COMMAND: rounds of AT_ONCE registrations
  local name=$1 n=$2 fresh=$3 out=$work/listed-$1-$2.txt
  : >"$out"
  for r in $(seq $((samples / n))); do
    local dir=$work/round
    "$fresh" "$dir"
    start_server "$dir" "${server_args[@]}"
    python3 $here/registrations.py "$base" "$games" 0 "$n" >>"$out" ||
      { echo "a registration failed:"; grep failed "$out"; tail -5 "$dir/server.log"; exit 1; }
    stop_server
  done
  printf '%-10s %d at once   %s\n' "$name" "$n" "$(percentiles "$out")"
}
fresh_sqlite() { rm -rf "$1"; cp -r "$template" "$1"; }
server_args=()
for n in 1 4 8; do run_level sqlite "$n" fresh_sqlite; done

pg=$work/pg
if server/tests/pg_cluster.sh start "$pg" >/dev/null 2>&1; then
  pgurl=$(cat "$pg/url")
  pgdump=$work/pg-template.sql
  fresh_pg() {
    rm -rf "$1"; mkdir -p "$1"
    psql -q "$pgurl" -c 'DROP SCHEMA public CASCADE; CREATE SCHEMA public;' >/dev/null 2>&1
    if [ -s "$pgdump" ]; then psql -q "$pgurl" -f "$pgdump" >/dev/null; else
      add_members "$1" --database "$pgurl"; pg_dump "$pgurl" >"$pgdump"; fi
  }
  server_args=(--database "$pgurl")
  for n in 1 4 8; do run_level postgresql "$n" fresh_pg; done
  server_args=()
  server/tests/pg_cluster.sh stop "$pg" >/dev/null 2>&1 || true
else
  echo "postgresql: no throwaway cluster here; skipped"
fi

echo
echo "== 3. the start page (wrk -t2 -c64 ${secs}s), alone and while the verifiers run flat out =="
# The 32 games registered and verified: the start page as a player sees it (its lists show
# ten). Then every verification is put back in the queue again and again, so that the
# verifiers never wait.
page_run() {  # WORKERS
  local dir=$work/page-$1
  rm -rf "$dir"; cp -r "$template" "$dir"
  start_server "$dir" --verify-workers "$1"
  python3 $here/registrations.py --api "$base" "$games" 0 "$members" >"$dir/registered.txt" ||
    { echo "a registration failed:"; grep failed "$dir/registered.txt"; exit 1; }
  local alone busy
  alone=$(wrk -t2 -c64 -d"${secs}s" --latency "$base/" |
    awk '/Requests\/sec/ {r=$2} $1=="50%" {p50=$2} $1=="99%" {p99=$2} END {print r, p50, p99}')
  local before
  before=$(curl -s "$base/metrics" | awk '$1=="zorvik_verified_total" {print $2}')
  python3 - "$dir/zorvik.db" $((secs + 2)) <<'PY' &
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], timeout=30)
end = time.time() + float(sys.argv[2])
while time.time() < end:
    db.execute("UPDATE verifications SET state = 'pending', attempts = 0, lease_until = 0, "
               "claimed_by = '' WHERE state = 'done'")
    db.commit()
    time.sleep(0.02)
PY
  local requeue=$!
  sleep 1
  busy=$(wrk -t2 -c64 -d"${secs}s" --latency "$base/" |
    awk '/Requests\/sec/ {r=$2} $1=="50%" {p50=$2} $1=="99%" {p99=$2} END {print r, p50, p99}')
  local after
  after=$(curl -s "$base/metrics" | awk '$1=="zorvik_verified_total" {print $2}')
  wait "$requeue" || true
  read -r ra pa qa <<<"$alone"
  read -r rb pb qb <<<"$busy"
  printf '%2d verifier(s)   alone: %10s req/s  p50 %8s  p99 %8s\n' "$1" "$ra" "$pa" "$qa"
  printf '                 busy:  %10s req/s  p50 %8s  p99 %8s   (%d re-plays in %d s, %.0f/s)\n' \
    "$rb" "$pb" "$qb" $((after - before)) "$((secs + 1))" \
    "$(python3 -c "print(($after - $before) / ($secs + 1))")"
  stop_server
}
page_run 2
page_run "$cores"
echo "load average at the end: $(load)"
