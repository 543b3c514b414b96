#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the server tests: initdb into a temp folder, started
# with pg_ctl on a free loopback port, no system service. Exit 77 (skipped) when the
# PostgreSQL server programs are not installed.
#   pg_cluster.sh start DIR   writes DIR/url
#   pg_cluster.sh stop DIR
#   pg_cluster.sh pause DIR / resume DIR      stops the server (fast) / starts it again, same port
#   pg_cluster.sh run DIR PROGRAM [ARGS...]   runs PROGRAM with ZORVIK_TEST_PG_URL set
set -euo pipefail
cmd=$1 dir=$2
shift 2

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "SKIPPED: PostgreSQL server programs not installed (Debian package postgresql; scripts/bootstrap installs it)"
  exit 77
fi

# initdb refuses to run as root: the cluster then belongs to the postgres user.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case $cmd in
  start)
    # The cluster lives in /tmp, which the postgres user can reach whatever the build dir's
    # permissions; DIR keeps its URL and where it is.
    rm -rf "$dir" && mkdir -p "$dir"
    pg=$(mktemp -d /tmp/zorvik-pg-XXXXXX)
    echo "$pg" >"$dir/where"
    [ "$(id -u)" -eq 0 ] && chown postgres "$pg"
    as_owner "$bindir/initdb" -D "$pg/data" -U zorvik -A trust --no-sync >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log"; exit 1; }
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    as_owner "$bindir/pg_ctl" -D "$pg/data" -l "$pg/server.log" -w -t 60 \
      -o "-p $port -k $pg -c listen_addresses=127.0.0.1 -c max_connections=200" start >/dev/null ||
      { cat "$pg/server.log"; exit 1; }
    echo "$port" >"$dir/port"
    echo "postgresql://zorvik@127.0.0.1:$port/postgres" >"$dir/url"
    echo "PostgreSQL on port $port in $pg"
    ;;
  stop)
    if [ -f "$dir/where" ]; then
      pg=$(cat "$dir/where")
      [ -d "$pg/data" ] && as_owner "$bindir/pg_ctl" -D "$pg/data" -m immediate stop >/dev/null 2>&1 || true
      case $pg in /tmp/zorvik-pg-*) rm -rf "$pg" ;; esac
    fi
    rm -rf "$dir"
    ;;
  pause)
    pg=$(cat "$dir/where")
    as_owner "$bindir/pg_ctl" -D "$pg/data" -m fast -w stop >/dev/null
    ;;
  resume)
    pg=$(cat "$dir/where") port=$(cat "$dir/port")
    as_owner "$bindir/pg_ctl" -D "$pg/data" -l "$pg/server.log" -w -t 60 \
      -o "-p $port -k $pg -c listen_addresses=127.0.0.1 -c max_connections=200" start >/dev/null ||
      { cat "$pg/server.log"; exit 1; }
    ;;
  run)
    [ -f "$dir/url" ] || { echo "no cluster in $dir"; exit 1; }
    ZORVIK_TEST_PG_URL=$(cat "$dir/url") exec "$@"
    ;;
esac
