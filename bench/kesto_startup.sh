#!/usr/bin/env bash
# The whole-process time of one kesto run: start, bind the block, find and
# load a full 25-Item menu with references, exit. Reports the median (and
# the quartiles) of many runs.
#   bench/kesto_startup.sh [BUILD_DIR [RUNS]]    defaults: build, 500
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-500}
kesto="$build/bin/kesto"
[ -x "$kesto" ] || { echo "no $kesto: build first (cmake --build $build)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
truncate -s 1887 "$work/block.bin"
# 25 Items: a comment, a spanned command with %HOME% expanded on load, a
# reference to the Item before, and %TMP% kept for the menu.
{
  printf '  2  HMargin\r\n 50  HSize\r\n  1  VMargin\r\n  0  VSize\r\n  1  YCur\r\n$0D  Flag\r\n'
  for n in $(seq 1 25); do
    key=$(printf "\\$(printf '%03o' $((64 + n)))")
    prev=$(printf "\\$(printf '%03o' $((64 + (n + 23) % 25 + 1)))")
    printf '%02d=%s   \337Item %-6d\333\257ls -la %%HOME%%\256 \334%s\333 | \334%%TMP%%\333\r\n' \
      "$n" "$key" "$n" "$prev"
  done
} > "$work/menu.cfg"

export MenuCfg="$work/menu.cfg" Grallo="$work" TMP="$work"
"$kesto" WnDx 3 0 3<>"$work/block.bin" >/dev/null
[ "$(od -An -tu1 -j635 -N1 "$work/block.bin" | tr -d ' ')" = 25 ] || { echo "the menu did not load" >&2; exit 1; }

# Median and quartiles, in microseconds, of "$@" run $runs times.
measure() {
  local times=() t0 t1 i
  for ((i = 0; i < runs; i++)); do
    t0=$EPOCHREALTIME
    "$@" 3<>"$work/block.bin" >/dev/null
    t1=$EPOCHREALTIME
    times+=($((${t1/./} - ${t0/./})))
  done
  local sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  echo "median ${sorted[$(((runs - 1) / 2))]} us (quartiles ${sorted[$(((runs - 1) / 4))]} us, ${sorted[$(((runs - 1) * 3 / 4))]} us)"
}
echo "kesto whole-process time over $runs runs: $(measure "$kesto" WnDx 3 0)"
echo "for scale, the same for $(type -P true): $(measure "$(type -P true)")"
