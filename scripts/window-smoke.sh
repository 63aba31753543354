#!/usr/bin/env bash
# The window, its input and its shaders, on a real GL context under a virtual X server with Mesa's software
# rasteriser: first device events (keys, mouse, fingers, typed text, a virtual gamepad) are fed through the
# SDL backend and the world's input is checked; then the WindowSmoke scene is drawn, a screenshot written
# and checked (not one flat colour; the probe squares show the colours the shaders, materials, sorting and
# the missing-texture fallback must give); last the game itself opens its showcase (a generated level, the
# minimap in its corner, the title) and its screenshot is checked to be a real picture, with the minimap
# and the title drawn; and the InterfaceSmoke scene (a label, a button and both on-screen sticks on a
# canvas) is drawn and each of those is checked to show more than the background. The pictures stay at
# BUILD_DIR/window-smoke.png, BUILD_DIR/showcase.png and BUILD_DIR/interface-smoke.png.
#
#   scripts/window-smoke.sh [BUILD_DIR]      (default build/debug)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/debug}"
smoke="$build/tests/murkhold-window-smoke"
game="$build/murkhold"
picture="$build/window-smoke.png"
showcase="$build/showcase.png"
interface="$build/interface-smoke.png"
for program in "$smoke" "$game"; do
  if [ ! -x "$program" ]; then
    echo "window-smoke: $program is not built"
    exit 1
  fi
done
if ! command -v xvfb-run >/dev/null; then
  echo "window-smoke: xvfb-run is missing (scripts/setup.sh installs it)"
  exit 1
fi
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
rm -f "$picture" "$showcase" "$interface"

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

# The showcase at 1280 × 720: the interface is at scale 2, so the minimap's frame is the 168 × 120 pixels
# 16 pixels in from the top-right corner, and the title starts 16 pixels in from the top-left.
xvfb-run -a -s "-screen 0 1280x720x24" "$game" --showcase --screenshot "$showcase" --frames 30 --seed 1
if [ ! -s "$showcase" ]; then
  echo "window-smoke: the showcase wrote no screenshot"
  exit 1
fi
"$smoke" --check "$showcase" --min-colours 24 \
  --region 1100 20 160 110 4 \
  --region 16 14 240 20 2

# The interface screen, also at scale 2, with the sound on OpenAL's null device. A region that shows only
# the background has one colour: the title needs its fill and outline, the button its sprite's shades and
# its label, each stick its ring and knob. In pixels: the title's line across the top centre 48 down, the
# button's 192 × 96 about the point 40 above the centre, the sticks' 192 × 192 squares 48 in from the
# bottom corners.
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene InterfaceSmoke \
  --screenshot "$interface" --frames 10
if [ ! -s "$interface" ]; then
  echo "window-smoke: the interface screen wrote no screenshot"
  exit 1
fi
"$smoke" --check "$interface" --min-colours 8 \
  --region 340 44 600 44 3 \
  --region 544 272 192 96 4 \
  --region 48 480 192 192 4 \
  --region 1040 480 192 192 4

# Sound in the window: the game scene on the real device set with OpenAL's wave-file driver, the player
# walked out through the entrance's door, and the door heard in the written file.
sound="$build/tests/murkhold-window-sound"
recording="$build/window-sound.wav"
rm -f "$recording"
cat >"$runtime/alsoft.conf" <<EOF2
[general]
drivers=wave
channels=stereo
sample-type=int16
[wave]
file=$recording
EOF2
ALSOFT_DRIVERS=wave ALSOFT_CONF="$runtime/alsoft.conf" xvfb-run -a -s "-screen 0 1280x720x24" "$sound" \
  --wav "$recording" --seed 7
echo "window-smoke: ok ($picture, $showcase, $interface, $recording)"
