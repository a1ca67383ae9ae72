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

# Navigation: Debian ships Recast and Detour as a library for this machine only; their source
# package (the same version as librecast-dev's headers) is compiled into the page. apt-get fetches
# it with a list of source packages of its own, leaving the machine's package lists as they are.
deps=$PWD/build/web-deps
recast=$deps/recastnavigation
if [ ! -f "$recast/Recast/Source/Recast.cpp" ]; then
  rm -rf "$deps/apt" "$recast" && mkdir -p "$deps/apt/parts" "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' -e '/^#/d' /etc/apt/sources.list.d/debian.sources >"$deps/apt/parts/source.sources"
  else # a machine with the one-line list format
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$deps/apt/parts/source.list"
  fi
  apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$deps/apt/parts"
    -o "Dir::State::Lists=$deps/apt/lists" -o "Dir::Cache=$deps/apt/cache" -o "APT::Sandbox::User=root")
  apt-get "${apt_options[@]}" -qq update
  version=$(dpkg-query -W -f='${source:Version}' librecast-dev 2>/dev/null || true)
  # The headers' version where the archive still has it, else its current one.
  (cd "$deps/apt" && { apt-get "${apt_options[@]}" -qq source --download-only "recastnavigation${version:+=$version}" ||
    apt-get "${apt_options[@]}" -qq source --download-only recastnavigation; })
  mkdir -p "$recast"
  tar -xzf "$deps"/apt/recastnavigation_*.orig.tar.gz -C "$recast" --strip-components=1
  rm -rf "$deps/apt"
fi

for flavour in web:OFF web-fast:ON; do
  build=build/${flavour%%:*}
  fast=${flavour##*:}
  if [ ! -f "$build/CMakeCache.txt" ] || ! grep -q "^VELMORA_WEB_FAST:BOOL=$fast$" "$build/CMakeCache.txt" ||
     ! grep -q "^VELMORA_WEB_RECAST:PATH=$recast$" "$build/CMakeCache.txt"; then
    emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_WEB_FAST="$fast" \
      -DVELMORA_WEB_RECAST="$recast" >/dev/null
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
