#!/usr/bin/env bash
# The window, its input and its shaders, on a real GL context under a virtual X server with Mesa's software
# rasteriser: first device events are fed through the SDL backend and the world's input is checked; then
# the WindowSmoke scene is drawn, a screenshot written and checked (not one flat colour; the probe squares
# show the colours the shaders, materials, sorting and the missing-texture fallback must give). The
# picture stays at BUILD_DIR/window-smoke.png to look at.
#
#   scripts/window-smoke.sh [BUILD_DIR]      (default build/debug)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/debug}"
smoke="$build/murkhold-window-smoke"
picture="$build/window-smoke.png"
if [ ! -x "$smoke" ]; then
  echo "window-smoke: $smoke is not built"
  exit 1
fi
if ! command -v xvfb-run >/dev/null; then
  echo "window-smoke: xvfb-run is missing (scripts/setup.sh installs it)"
  exit 1
fi
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
rm -f "$picture"

# The same software rasteriser whatever GPU the machine has, so the same picture everywhere.
export LIBGL_ALWAYS_SOFTWARE=1
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$runtime}"
# The GL drivers and D-Bus keep a few allocations until exit, which LeakSanitizer would blame on the game.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

xvfb-run -a -s "-screen 0 1280x720x24" "$smoke" --input
xvfb-run -a -s "-screen 0 1280x720x24" "$smoke" --screenshot "$picture" --frames 30
if [ ! -s "$picture" ]; then
  echo "window-smoke: no screenshot was written"
  exit 1
fi
echo "window-smoke: ok ($picture)"
