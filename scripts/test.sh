#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
#   scripts/test.sh             plain build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   scripts/test.sh --fuzz      clang libFuzzer build in build-fuzz/, each fuzzer for a bounded time
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
mode=${1:-plain}
case "$mode" in
  plain)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$jobs"
    ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
    ;;
  --sanitize)
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMENU_SANITIZE=ON -DMENU_BENCH=OFF >/dev/null
    cmake --build build-asan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600
    ;;
  --fuzz)
    CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMENU_FUZZ=ON \
      -DMENU_TESTS=ON -DMENU_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j "$jobs"
    # The fuzzers run side by side, each for the whole time, so CI waits for
    # one time span, not one per fuzzer.
    names=() pids=()
    for fuzzer in build-fuzz/bin/fuzz_*; do
      [ -x "$fuzzer" ] || continue
      # What a fuzzer finds is kept in build-fuzz/corpus/NAME; its seeds, where
      # it has some, are its corpus tests/fuzz/corpus/NAME and the named
      # fixtures tests/fixtures/NAME, NAME without "fuzz_".
      name=$(basename "$fuzzer")
      corpus=(build-fuzz/corpus/"$name")
      mkdir -p "${corpus[0]}"
      for seeds in tests/fuzz/corpus/"${name#fuzz_}" tests/fixtures/"${name#fuzz_}"; do
        [ -d "$seeds" ] && corpus+=("$seeds")
      done
      "$fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1 "${corpus[@]}" \
        > build-fuzz/"$name".log 2>&1 &
      names+=("$name")
      pids+=($!)
    done
    failed=0
    for i in "${!pids[@]}"; do
      status=0
      wait "${pids[$i]}" || status=$?
      echo "== ${names[$i]} (exit $status)"
      tail -n 5 build-fuzz/"${names[$i]}".log
      [ "$status" = 0 ] || failed=1
    done
    [ "$failed" = 0 ] || { echo "a fuzzer failed: its log is in build-fuzz/" >&2; exit 1; }
    ;;
  *)
    echo "usage: scripts/test.sh [--sanitize|--fuzz]" >&2
    exit 2
    ;;
esac
