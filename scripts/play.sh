#!/usr/bin/env bash
# Sets up, builds an optimised game and runs it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target velmora
# Without arguments the bot plays three levels headless and prints a line per level; pass
# --window to play yourself, or any other options of the game (see --help).
if [ $# -eq 0 ]; then
  exec "$build/velmora" --autoplay 3 --dt 0.0333333 --settings "${TMPDIR:-/tmp}/velmora-autoplay-settings.json"
fi
exec "$build/velmora" "$@"
