#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: it only calls apt-get when
# something is missing. --web adds the WebAssembly toolchain, --browser the browser the web
# build's test drives.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libglm-dev libstb-dev librecast-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev fonts-dejavu-core
  xvfb xdotool strace valgrind python3
  clang libclang-rt-14-dev
)
for option in "$@"; do
  case "$option" in
    --web) packages+=(emscripten node-acorn fonttools python3) ;;
    --browser) packages+=(chromium chromium-driver) ;;
    *) echo "setup.sh: unknown option $option" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
