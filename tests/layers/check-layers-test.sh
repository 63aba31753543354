#!/usr/bin/env bash
# Plants forbidden includes in a small tree laid out like the game's and expects scripts/check-layers.sh
# to name each one; the same tree without them must pass.
# Usage: check-layers-test.sh [path/to/check-layers.sh]
set -uo pipefail

check="${1:-$(dirname "$0")/../../scripts/check-layers.sh}"
check="$(cd "$(dirname "$check")" && pwd)/$(basename "$check")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A tree that keeps every rule: each layer reaching only what it may.
plant_clean_tree() {
    local t="$1" path text
    rm -rf "$t"
    mkdir -p "$t"
    while IFS='|' read -r path text; do
        mkdir -p "$t/$(dirname "$path")"
        printf '%s\n' "$text" >>"$t/$path"
    done <<'TREE'
core/Helper.h|#include <vector>
core/Helper.h|#include "core/Event.h"
core/Helper.h|// #include "flow/GameManager.h" in a comment is not an include
core/Helper.cpp|#include "platform/runtime/Log.h"
dungeon/Builder.cpp|#include "core/Helper.h"
dungeon/Builder.cpp|#include "enemies/EnemyDetails.h"
rooms/Room.cpp|#include "dungeon/Room.h"
rooms/Room.cpp|#include "flow/GameManager.h"
enemies/AStar.cpp|#include "rooms/InstantiatedRoom.h"
player/Player.cpp|#include "combat/Weapon.h"
flow/GameManager.cpp|#include "player/Player.h"
ui/deep/inner/Hud.cpp|#include "platform/ui/Canvas.h"
platform/Types.cpp|#include "platform/runtime/Component.h"
platform/render/x/y.cpp|#include "platform/runtime/Log.h"
platform/sdl/Window.cpp|#include <SDL.h>
platform/sdl/Window.cpp|#include <GLES3/gl3.h>
platform/sdl/Window.cpp|#include "platform/render/Camera.h"
platform/sdl/Window.cpp|#include "platform/sdl/Gl.h"
platform/openal/Audio.cpp|#include <AL/al.h>
platform/box2d/Physics.cpp|#include <box2d/box2d.h>
platform/codecs/Png.cpp|#include <stb/stb_image_write.h>
platform/codecs/Vorbis.cpp|#include <vorbis/vorbisfile.h>
app/main.cpp|#include "platform/sdl/Window.h"
app/main.cpp|#include "platform/openal/Audio.h"
app/main.cpp|#include <SDL.h>
tests/render/Test.cpp|#include "platform/sdl/Window.h"
tests/render/Test.cpp|#include "platform/headless/DrawList.h"
TREE
}

expect_pass() {
    local what="$1" out
    if out=$(bash "$check" "$work/tree" 2>&1); then
        passed=$((passed + 1))
    else
        fail "$what: expected the check to pass, it said:"
        printf '%s\n' "$out"
    fi
}

plant_clean_tree "$work/tree"
expect_pass "the clean tree"
# The root may be given relative to wherever the check is called from.
if (cd "$work" && bash "$check" tree >/dev/null 2>&1); then
    passed=$((passed + 1))
else
    fail "a relative root: expected the check to pass"
fi

# Each case: the file planted into, then the include line. Every one must make the check fail and be
# named as file:line.
while IFS='|' read -r path text; do
    [ -z "$path" ] && continue
    plant_clean_tree "$work/tree"
    mkdir -p "$work/tree/$(dirname "$path")"
    printf '%s\n' "$text" >>"$work/tree/$path"
    line=$(wc -l <"$work/tree/$path")
    if out=$(bash "$check" "$work/tree" 2>&1); then
        fail "$path: $text: expected the check to fail"
    elif ! grep -qF "$path:$line: ${text#"${text%%[![:space:]]*}"}" <<<"$out"; then
        fail "$path: $text: the check failed without naming $path:$line:"
        printf '%s\n' "$out"
    else
        passed=$((passed + 1))
    fi
done <<'CASES'
ui/deep/inner/Hud.cpp|#include <SDL2/SDL.h>
items/Chest.cpp|#include "SDL_mouse.h"
audio/Music.cpp|#include <vorbis/vorbisfile.h>
audio/Music.cpp|#include <ogg/ogg.h>
combat/Fire.cpp|#include <box2d/box2d.h>
player/Look.cpp|#include <GL/gl.h>
rooms/Lighting.cpp|#include <GLES2/gl2.h>
ads/Ads.cpp|#include <EGL/egl.h>
enemies/Noise.cpp|#include <AL/alc.h>
flow/Shot.cpp|#include "stb_image_write.h"
core/Helper.cpp|  #  include "platform/headless/ScriptedInput.h"
dungeon/Drawing.cpp|#include "platform/codecs/Png.h"
platform/render/x/y.cpp|#include <stb/stb_image.h>
platform/Types.h|#include <SDL.h>
platform/physics/Bodies.h|#include <box2d/box2d.h>
platform/input/deep/Pad.cpp|#include "platform/sdl/SdlInput.h"
platform/runtime/World.cpp|#include "core/Settings.h"
platform/openal/Audio.cpp|#include "platform/sdl/Window.h"
platform/headless/DrawList.cpp|#include "platform/box2d/Physics.h"
platform/codecs/Png.cpp|#include "platform/headless/DrawList.h"
core/Helper.cpp|#include "flow/GameManager.h"
core/Helper.h|#include "audio/SoundEffect.h"
core/deep/Thing.cpp|#include "player/CurrentPlayer.h"
dungeon/Builder.cpp|#include "rooms/InstantiatedRoom.h"
rooms/Path.cpp|#include "enemies/AStar.h"
player/Camera.cpp|#include "flow/GameManager.h"
CASES

# Several faults at once: every one is listed, not only the first.
plant_clean_tree "$work/tree"
printf '%s\n' '#include "flow/GameManager.h"' >>"$work/tree/core/Helper.cpp"
printf '%s\n' '#include <SDL.h>' >>"$work/tree/ui/deep/inner/Hud.cpp"
printf '%s\n' '#include "platform/openal/Audio.h"' >>"$work/tree/platform/sdl/Window.cpp"
out=$(bash "$check" "$work/tree" 2>&1) && fail "three faults: expected the check to fail"
for where in core/Helper.cpp:2: ui/deep/inner/Hud.cpp:2: platform/sdl/Window.cpp:5:; do
    if grep -qF "$where" <<<"$out"; then
        passed=$((passed + 1))
    else
        fail "three faults: $where is not listed"
        printf '%s\n' "$out"
    fi
done

if bash "$check" "$work/no-such-folder" >/dev/null 2>&1; then
    fail "a missing root: expected the check to fail"
else
    passed=$((passed + 1))
fi

echo "check-layers: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
