#!/usr/bin/env bash
# Sets up, builds an optimised game and runs it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target velmora
# Without arguments: with a display, play in a window; without one (or when no window opens) the
# bot plays three levels headless, prints a line per level and leaves a picture of every stage of
# the first level in a folder. With arguments they go to the game as they are (see --help).
settings="${TMPDIR:-/tmp}/velmora-autoplay-settings.json"
if [ $# -eq 0 ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$build/velmora" --window; then
    exit 0
  fi
  rm -f "$settings"
  exec "$build/velmora" --autoplay 3 --dt 0.0333333 --settings "$settings" \
    --screenshots "${TMPDIR:-/tmp}/velmora-screenshots"
fi
exec "$build/velmora" "$@"
