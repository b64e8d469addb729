#!/usr/bin/env bash
# Installs what Quarlo needs to build, run and test on Debian 12, and nothing
# when everything is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-5compat-dev libqscintilla2-qt6-dev
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  libsqlite3-dev libpq-dev unixodbc-dev unixodbc odbcinst odbc-postgresql libsqliteodbc
  sqlite3 postgresql postgresql-client
  xvfb xauth fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages are installed."
  exit 0
fi

# A first install takes minutes: say what comes and let apt show its progress.
echo "setup: installing ${#missing[@]} of ${#packages[@]} packages with apt-get:"
printf '  %s\n' "${missing[@]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "setup: apt-get update"
$SUDO apt-get update
echo "setup: apt-get install"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
echo "setup: done."
