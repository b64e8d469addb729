#!/bin/bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer, libFuzzer) and runs them one after another, each from its seed
# corpus, at the lowest priority.
#
#   fuzz/run.sh                 build, then run every target 1,000,000 times
#   fuzz/run.sh -runs=N [T...]  run the named targets (all when none) N times
#   fuzz/run.sh --build         build only
#
# Environment: FUZZ_BUILD (build folder, default build-fuzz next to fuzz/),
# FUZZ_LOCK (a command that serialises builds on a shared machine, e.g.
# /work/tools/locked; empty: build directly), FUZZ_JOBS (default 2),
# FUZZ_MAX_LEN (the longest input tried, default 1024 bytes: the readers
# work line by line, and longer inputs only make each run slower).
# Inputs that crash are kept in $FUZZ_BUILD/findings/<target>/, the
# figures of each run in $FUZZ_BUILD/logs/<target>.log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${FUZZ_BUILD:-$here/../build-fuzz}
jobs=${FUZZ_JOBS:-2}
max_len=${FUZZ_MAX_LEN:-1024}
# Short allocation stacks: Qt allocates for every string, and recording
# deep stacks for each costs more than the readers themselves.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=5}
runs=1000000
targets=()
build_only=0
for arg in "$@"; do
  case $arg in
    -runs=*) runs=${arg#-runs=} ;;
    --build) build_only=1 ;;
    *) targets+=("$arg") ;;
  esac
done

command -v clang++ >/dev/null || { echo "clang++ is missing: apt-get install -y clang" >&2; exit 1; }
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
${FUZZ_LOCK:-} cmake --build "$build" -j"$jobs"
[ "$build_only" = 1 ] && exit 0

if [ ${#targets[@]} -eq 0 ]; then
  for t in "$here"/targets/fuzz_*.cpp; do targets+=("$(basename "$t" .cpp)"); done
fi
status=0
mkdir -p "$build/logs"
for t in "${targets[@]}"; do
  seeds="$here/corpus/${t#fuzz_}"
  work="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$work" "$findings"
  log="$build/logs/$t.log"
  args=(-runs="$runs" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$findings/")
  [ -f "$here/dict/${t#fuzz_}.dict" ] && args+=(-dict="$here/dict/${t#fuzz_}.dict")
  echo "== $t: $runs runs"
  if nice -n 19 "$build/$t" "${args[@]}" "$work" "$seeds" >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
  else
    echo "$t FAILED: see $log and $findings" >&2
    grep -E 'ERROR|fuzz check failed|SUMMARY' "$log" | head -5 >&2 || true
    status=1
  fi
done
exit $status
