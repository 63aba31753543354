#!/usr/bin/env bash
# Installs every Debian package that building, testing and playing Murkhold needs.
# Safe to run again: packages already present are left alone.
#
#   scripts/setup.sh          what make play and make test need
#   scripts/setup.sh fuzz     that, and clang for make fuzz
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libsdl2-dev libgles-dev libegl-dev
  libbox2d-dev
  libopenal-dev libvorbis-dev
  nlohmann-json3-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  # Mesa's software drivers, so the window smoke draws under Xvfb on any machine: GLES dispatch, GLX and
  # EGL vendor libraries, and the swrast/llvmpipe rasteriser.
  libgles2 libglx-mesa0 libegl-mesa0 libgl1-mesa-dri
)

# make fuzz: clang with libFuzzer, its sanitizers and their symbolizer (clang 16: 14 cannot compile
# GCC 12's <ranges>). Only fuzzing needs them, so a plain build does not download them.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang-16 libclang-rt-16-dev llvm-16)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
