#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL server on
# 127.0.0.1 and runs every test. The PostgreSQL tests are required, not skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh

eval "$(bash scripts/pg-start.sh)"
stop_pg() { kill "$QUARLO_PG_PID" 2>/dev/null || true; sleep 1; rm -rf "$QUARLO_PG_DIR"; }
trap stop_pg EXIT
export QUARLO_REQUIRE_PG=1

cd build
ctest --output-on-failure --timeout 600
