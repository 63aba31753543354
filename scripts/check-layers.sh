#!/usr/bin/env bash
# Fails when game code includes a device library directly or reaches into a backend's folder.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=(core flow dungeon rooms enemies combat player items ui audio ads)
pattern='#include[[:space:]]*[<"](SDL|GL|GLES|GLES2|GLES3|EGL|AL/|box2d/|platform/sdl/|platform/headless/)'
existing=()
for f in "${folders[@]}"; do [ -d "$f" ] && existing+=("$f"); done
if [ ${#existing[@]} -eq 0 ]; then exit 0; fi
if hits=$(grep -rnE "$pattern" "${existing[@]}" --include='*.h' --include='*.cpp'); then
    echo "Game code must reach devices through platform/*.h only:"
    echo "$hits"
    exit 1
fi
# The engine's declarations stay free of device headers too; only the backends include them.
if hits=$(grep -nE '#include[[:space:]]*[<"](SDL|GL|GLES3|EGL|AL/|box2d/)' platform/*.h platform/*.cpp); then
    echo "platform/ declares services; only platform/sdl and the physics backend include device libraries:"
    echo "$hits"
    exit 1
fi
echo "layers: ok"
