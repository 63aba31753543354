#!/usr/bin/env bash
# Builds the game for a browser: sets up (scripts/web-setup.sh), bakes the art and sound with a desktop
# build (the bakers are desktop tools; nothing is baked in the web build), configures the WebAssembly
# build with Emscripten and builds the site: BUILD/site/ holds index.html, murkhold.js, murkhold.wasm,
# murkhold.data (the assets), menu-music.data (the main menu's track) and music.data (every other track),
# the music fetched after the first frame. Then prints the download sizes.
#
#   scripts/web-build.sh [TARGET...]     (default murkhold_site; "all" also builds the test programs)
#
#   WEB_BUILD        the WebAssembly build (default build/web)
#   WEB_BAKE_BUILD   the desktop build whose bakers run (default build/debug, the one `make test` builds;
#                    configured with the debug preset when it is missing)
#   JOBS             parallel jobs (default: the number of cores)
#   WEB_WERROR       ON makes every warning an error here too (default OFF: the desktop build holds the
#                    code to -Werror; this compiler, clang 14, warns about some things GCC does not, and
#                    those are shown without stopping the web build; its own files build with -Werror)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
bash scripts/web-setup.sh
source scripts/web-env.sh
jobs="${JOBS:-$(nproc)}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(murkhold_site)
fi

# --- The baked assets, from a desktop build ----------------------------------------------------------
bake="${WEB_BAKE_BUILD:-build/debug}"
if [ ! -f "$bake/CMakeCache.txt" ]; then
  if [ "$bake" = build/debug ]; then
    bash scripts/setup.sh
    cmake --preset debug >/dev/null
  else
    bash scripts/setup.sh
    cmake -S . -B "$bake" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMURKHOLD_WERROR=ON >/dev/null
  fi
fi
bake="$(cd "$bake" && pwd)"
echo "web-build: baking with the desktop build in $bake"
cmake --build "$bake" -j "$jobs" --target murkhold_art murkhold_sprites murkhold_sounds

# --- The WebAssembly build ---------------------------------------------------------------------------
configured="$bake ${WEB_WERROR:-OFF}"
if [ ! -f "$WEB_BUILD/build.ninja" ] || [ "$(cat "$WEB_BUILD/.configured" 2>/dev/null)" != "$configured" ]; then
  emcmake cmake -S "$root" -B "$WEB_BUILD" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DMURKHOLD_WERROR="${WEB_WERROR:-OFF}" -DMURKHOLD_BENCH=OFF -DMURKHOLD_TESTS=ON \
    -DMURKHOLD_WEB_BAKED="$bake/assets" \
    -DCMAKE_FIND_ROOT_PATH="$WEB_PREFIX" -DCMAKE_PREFIX_PATH="$WEB_PREFIX" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$WEB_EMULATOR" >/dev/null
  echo "$configured" >"$WEB_BUILD/.configured"
fi
cmake --build "$WEB_BUILD" -j "$jobs" --target "${targets[@]}"

bash scripts/web-size.sh "$WEB_BUILD/site"
