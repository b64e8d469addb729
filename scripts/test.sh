#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL server on
# 127.0.0.1 and runs every test. The PostgreSQL tests are required, not skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh

# A server that cannot start ends the run here, with its reason.
pgenv=$(bash scripts/pg-start.sh)
eval "$pgenv"
# Stops the server by its pid and waits until it has gone before its folder goes.
stop_pg() {
  kill "$QUARLO_PG_PID" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$QUARLO_PG_PID" 2>/dev/null || break; sleep 0.2; done
  rm -rf "$QUARLO_PG_DIR"
}
trap stop_pg EXIT
export QUARLO_REQUIRE_PG=1

cd build
ctest --output-on-failure --timeout 600
