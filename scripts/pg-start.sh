#!/usr/bin/env bash
# Starts a throwaway PostgreSQL server on 127.0.0.1 in a fresh folder and
# prints the lines to source: QUARLO_TEST_PG, QUARLO_PG_DIR, QUARLO_PG_PID.
set -euo pipefail
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
dir=$(mktemp -d /tmp/quarlo-pg.XXXXXX)
chmod 755 "$dir"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()' 2>/dev/null || echo 55432)

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then su postgres -s /bin/sh -c "$*"; else sh -c "$*"; fi
}
[ "$(id -u)" -eq 0 ] && chown postgres "$dir"
as_pg "'$bindir/initdb' -D '$dir/data' --auth=trust -U postgres -E UTF8 >'$dir/initdb.log' 2>&1" ||
  { echo "initdb failed:" >&2; cat "$dir/initdb.log" >&2; exit 1; }
as_pg "'$bindir/pg_ctl' -D '$dir/data' -w -l '$dir/server.log' -o \"-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off\" start >/dev/null" ||
  { echo "PostgreSQL did not start:" >&2; cat "$dir/server.log" >&2; exit 1; }
"$bindir/psql" -h 127.0.0.1 -p "$port" -U postgres -qAt -c "CREATE DATABASE quarlo_test" >/dev/null
pid=$(head -n 1 "$dir/data/postmaster.pid")
echo "export QUARLO_TEST_PG=127.0.0.1:$port QUARLO_PG_DIR=$dir QUARLO_PG_PID=$pid"
