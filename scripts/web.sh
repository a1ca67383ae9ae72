#!/usr/bin/env bash
# Builds the game for the browser into build/web/ and serves it on http://127.0.0.1:8080/.
#   ./scripts/web.sh                 build and serve (Ctrl-C stops the server)
#   ./scripts/web.sh --build-only    just build
#   ./scripts/web.sh --host 0.0.0.0  serve to the local network too (open it on a phone)
#   ./scripts/web.sh --port 9000     another port
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
serve_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --host|--port) serve_args+=("$1" "$2"); shift ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

./scripts/setup.sh --web

# Debian's compiler driver for WebAssembly finds its JavaScript parser through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
build=build/web
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "$(nproc)"

if [ "$build_only" -eq 1 ]; then
  echo "web build in $build/ (serve it with: ./scripts/web.sh)"
  exit 0
fi
exec python3 app/web/serve.py "$build" "${serve_args[@]}"
