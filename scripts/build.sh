#!/usr/bin/env bash
# Configures and builds Quarlo in ./build (two jobs: the machines have two
# cores). With target names (quarlo quarlo-cli) only those are built;
# without, everything, the tests included.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build -j2 --target "$@"
else
  cmake --build build -j2
fi
