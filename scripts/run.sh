#!/usr/bin/env bash
# Builds the programs and runs the main job: the menu. wendix starts with the
# example menu (copied on first use into ~/.config/wendix/menu, beside the
# menu.cfg that F2 saves and the next start loads). Arguments go to wendix,
# which hands all but its own options to kesto, e.g. scripts/run.sh "&my.cfg"
# or scripts/run.sh --talk "&my.cfg".
#
#   scripts/run.sh --load-only   loads the example menu with kesto into a
#                                block file (Talk on) and prints it with
#                                menublock-dump, without starting the menu
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

if [ "${1:-}" != "--load-only" ]; then
  cmake --build build -j "$(nproc)" --target kesto grallo wendix
  exec build/bin/wendix "$@"
fi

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
