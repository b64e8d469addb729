#!/usr/bin/env bash
# Installs what is missing, builds the program and its command line (not
# the tests) and starts Quarlo on the alias DEMO.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh quarlo quarlo-cli
exec ./build/bin/quarlo DEMO "$@"
