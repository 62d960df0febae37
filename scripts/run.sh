#!/usr/bin/env bash
# Builds the programs and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
# The Controller with the example menu (examples/menu, found beside the
# build); F2 saves to ~/.config/wendix/menu.cfg, which the next start loads.
# Arguments go to kesto, e.g. scripts/run.sh "&my.cfg".
exec build/bin/wendix "$@"
