# Sourced by the scripts/web-*.sh scripts: where the web build keeps its toolchain settings, libraries and
# tools, all inside the build tree, and the environment Debian's Emscripten needs on this machine.
#
#   WEB_BUILD   the game's WebAssembly build (default build/web)
#   WEB_TOOLS   its toolchain configuration and cache, the libraries' sources and their install prefix

: "${WEB_BUILD:=build/web}"
mkdir -p "$WEB_BUILD"
WEB_BUILD="$(cd "$WEB_BUILD" && pwd)"
WEB_TOOLS="$WEB_BUILD/tools"
WEB_PREFIX="$WEB_TOOLS/prefix"
export WEB_BUILD WEB_TOOLS WEB_PREFIX

# Debian's Emscripten freezes its cache in /usr/share; a private configuration points at a writable copy
# in the build tree, so the libraries it builds on demand (wasm exceptions) land there.
export EM_CONFIG="$WEB_TOOLS/emscripten-config"
# Emscripten's Python must be Debian's, whatever python3 comes first on the PATH.
export EMSDK_PYTHON=/usr/bin/python3
# Emscripten's JavaScript tools load acorn from Debian's node modules, which this Node does not search.
export NODE_PATH=/usr/share/nodejs
# npm keeps its downloads in the build tree.
export npm_config_cache="$WEB_TOOLS/npm-cache"
# Node 20's fetch cannot load a wasm file from the disk; its older loader can.
WEB_NODE=(/usr/bin/node --no-experimental-fetch)
# Configure checks that run a test program run it under the same Node.
WEB_EMULATOR="/usr/bin/node;--no-experimental-fetch"
