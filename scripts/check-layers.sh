#!/usr/bin/env bash
# Keeps the layering honest. Lists every include that crosses a layer the wrong way and fails if there
# is one:
#   - game code (core flow dungeon rooms enemies combat player items ui audio ads) and the engine's
#     services (platform/*.h, platform/runtime physics tiles render audio input persistence ui ads) include
#     no device or file-format library and no backend folder;
#   - a backend (platform/sdl openal box2d headless codecs ads-standin) includes no other backend: only
#     app/ and tests/ put backends together;
#   - the engine includes no game folder;
#   - a lower game subsystem includes no higher one: core/ no other game folder, dungeon/ not rooms/,
#     rooms/ not enemies/, player/ not flow/.
# Usage: check-layers.sh [ROOT]   (ROOT defaults to the repository this script lives in)
set -euo pipefail

root="${1:-$(dirname "$0")/..}"
if [ ! -d "$root" ]; then
    echo "check-layers: $root is not a folder" >&2
    exit 2
fi
cd "$root"

folders=()
for f in core flow dungeon rooms enemies combat player items ui audio ads platform; do
    [ -d "$f" ] && folders+=("$f")
done
if [ ${#folders[@]} -eq 0 ]; then
    echo "layers: ok (nothing to check)"
    exit 0
fi

# Every include line as "file:line:text"; grep exits 1 when there are none, which is fine.
includes=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${folders[@]}" \
    --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.c' \
    --include='*.inl' || true)

report=$(printf '%s\n' "$includes" | awk '
BEGIN {
    game = "^(core|flow|dungeon|rooms|enemies|combat|player|items|ui|audio|ads)/"
    backend = "^platform/(sdl|openal|box2d|headless|codecs|ads-standin)/"
    service = "^platform/(runtime|physics|tiles|render|audio|input|persistence|ui|ads)/"
    device = "^(SDL|GL/|GLES[^/]*/|EGL/|AL/|box2d/|stb/|stb_|vorbis/|ogg/)"
    # Lower subsystem -> the higher one it must not reach; core reaches no other game folder at all.
    forbid["dungeon"] = "rooms"
    forbid["rooms"] = "enemies"
    forbid["player"] = "flow"
}
$0 == "" { next }
{
    # file:line:text (paths here never hold a colon)
    first = index($0, ":"); file = substr($0, 1, first - 1); rest = substr($0, first + 1)
    second = index(rest, ":"); text = substr(rest, second + 1)
    target = text
    sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/, "", target)
    sub(/[>"].*$/, "", target)

    kind = ""
    if (file ~ game) { kind = "game"; split(file, parts, "/"); own = parts[1] }
    else if (file ~ backend) { kind = "backend"; split(file, parts, "/"); own = parts[2] }
    else if (file ~ service || file ~ /^platform\/[^\/]*$/) kind = "service"
    if (kind == "") next

    why = ""
    if (kind == "game" || kind == "service") {
        if (target ~ device) why = "a device or file-format library; only the backends include those"
        else if (target ~ backend) why = "a backend folder; only app/ and tests/ put backends together"
    }
    if (why == "" && kind != "game" && target ~ game)
        why = "a game folder; the engine knows nothing of the game"
    if (why == "" && kind == "backend" && target ~ backend) {
        split(target, tparts, "/")
        if (tparts[2] != own) why = "another backend; only app/ and tests/ put backends together"
    }
    if (why == "" && kind == "game" && target ~ game) {
        split(target, tparts, "/")
        if (own == "core" && tparts[1] != "core") why = "core/ includes no other game folder"
        else if ((own in forbid) && tparts[1] == forbid[own])
            why = own "/ sits below " tparts[1] "/ and must not include it"
    }
    if (why != "") {
        sub(/^[[:space:]]+/, "", text)
        printf "%s:%s: %s  (%s)\n", file, substr(rest, 1, second - 1), text, why
        ++n
    }
}
END { exit n > 0 ? 1 : 0 }
') && status=0 || status=$?

if [ "$status" -ne 0 ]; then
    echo "Includes that cross the layers the wrong way:"
    printf '%s\n' "$report"
    echo "layers: $(printf '%s\n' "$report" | wc -l) offending include(s)"
    exit 1
fi
echo "layers: ok"
