#!/usr/bin/env bash
# The resize storm of tests/controller/resize_storm_test.cpp for long runs:
# output with resizes at random moments, then the hot key of a JustExec
# menu sent four ways around more resizes; a hot key that does not start
# the Item within 10 s is lost.
#   scripts/resize_storm.sh [ROUNDS] [COPIES]
# runs COPIES test processes side by side (default 4, so that the machine
# is busy, as in a campaign), each ROUNDS rounds (default 500) with each
# outer terminal (a libvterm screen, and tmux where it is installed), and
# prints the rounds and the keys lost, by outer terminal and by way.
# WENDIX_STORM_SEED, when set, gives every copy the same random moments.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-500}
copies=${2:-4}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target test_controller wendix grallo kesto >/dev/null
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for i in $(seq 1 "$copies"); do
  WENDIX_STORM_ROUNDS=$rounds build/bin/test_controller --gtest_filter='*ResizeStorm*' >"$logs/$i.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
# Each loss is a line "round N (way):" inside the test of its outer terminal.
awk -v rounds="$rounds" '
  /\[ RUN .*ResizeStorm/ { outer = $NF; sub(/.*\//, "", outer); next }
  /\[ +SKIPPED +\] .*ResizeStorm/ && outer != "" { skipped[outer] = 1; outer = ""; next }
  /\[ +(OK|FAILED) +\] .*ResizeStorm/ && outer != "" { ran[outer] += rounds; outer = ""; next }
  /^round [0-9]+ \(/ && outer != "" {
    way = $0; sub(/^round [0-9]+ \(/, "", way); sub(/\):$/, "", way)
    lost[outer]++; byway[outer ": " way]++
  }
  END {
    for (o in ran) printf "%s: %d rounds, %d hot keys lost\n", o, ran[o], lost[o] + 0
    for (k in byway) printf "  %s: %d\n", k, byway[k]
    for (o in skipped) printf "%s: skipped\n", o
  }' "$logs"/*.log
if [ "$status" -ne 0 ]; then
  echo "failures: the logs say more" >&2
  grep -h -B2 -A30 "Failure" "$logs"/*.log | head -200 >&2
fi
exit "$status"
