#!/usr/bin/env bash
# Builds the game for the browser and publishes it as a site, then serves it on
# http://127.0.0.1:8080/. Two flavours are built (build/web: emulated exceptions, no SIMD, for
# older browsers; build/web-fast: WebAssembly exceptions and SIMD128) and the page picks one. The
# site (build/web-site/, and the same packed in build/web-site.zip) holds nothing but what a
# static host serves.
#   ./scripts/web.sh                 build, publish and serve (Ctrl-C stops the server)
#   ./scripts/web.sh --build-only    just build and publish
#   ./scripts/web.sh --host 0.0.0.0  serve to the local network too (open it on a phone)
#   ./scripts/web.sh --port 9000     another port
# VELMORA_JOBS sets the number of compile jobs (the machine's cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
serve_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --host|--port) serve_args+=("$1" "$2"); shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

./scripts/setup.sh --web

# Debian's compiler driver for WebAssembly finds its JavaScript parser through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=${VELMORA_JOBS:-$(nproc)}
for flavour in web:OFF web-fast:ON; do
  build=build/${flavour%%:*}
  fast=${flavour##*:}
  if [ ! -f "$build/CMakeCache.txt" ] || ! grep -q "^VELMORA_WEB_FAST:BOOL=$fast$" "$build/CMakeCache.txt"; then
    emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_WEB_FAST="$fast" >/dev/null
  fi
  cmake --build "$build" -j "$jobs"
done

site=build/web-site
python3 app/web/publish_site.py --compat build/web --fast build/web-fast --out "$site" --zip "$site.zip"

if [ "$build_only" -eq 1 ]; then
  echo "web site in $site/ and $site.zip (serve it with: ./scripts/web.sh)"
  exit 0
fi
exec python3 app/web/serve.py "$site" "${serve_args[@]}"
