#!/usr/bin/env bash
# Builds the programs and runs the main job: loads the example menu
# (examples/menu/standard.cfg) with kesto into a MenuBlock in a block file
# under a temporary directory, in Talk mode, and prints the block with
# menublock-dump.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target kesto menublock-dump

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
block="$work/block.bin"
truncate -s 1887 "$block"
printf '\100' | dd of="$block" bs=1 count=1 conv=notrunc status=none  # Flag: Talk

# The menu directory is the example's; the working configuration (ConfigPath)
# is the example menu itself.
rc=0
Grallo="$PWD/examples/menu" MenuCfg="$PWD/examples/menu/standard.cfg" TMP="$work" \
  build/bin/kesto WnDx 3 0 3<>"$block" || rc=$?
echo "kesto ended with exit code $rc"
build/bin/menublock-dump "$block"
