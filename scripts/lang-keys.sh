#!/usr/bin/env bash
# Regenerates lang/keys.txt, the own texts of every window as capture mode
# collects them, and lists the keys each shipped language file lacks.
# Run it after adding or renaming a control; then give the new keys their
# texts in lang/English.lng and lang/Bulgarian.lng (Windows-1251, CR LF).
#
#     scripts/lang-keys.sh [BUILD-DIR]      (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
lock=/work/tools/locked
[ -x "$lock" ] || lock=
$lock cmake --build "$build" -j2 --target quarlo-langkeys
QT_QPA_PLATFORM=offscreen "$build/tests/quarlo-langkeys" "$here/lang/keys.txt" \
    "$here/lang/English.lng" "$here/lang/Bulgarian.lng"
