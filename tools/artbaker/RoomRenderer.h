#pragma once
// Draws a Tiled room map (.tmj) the way the game layers it, so that room authors and artists can look at
// a room without starting the game: ground, decoration 1, decoration 2 and front in that order, chosen by
// each layer's "tag" property; the collision layer only on request (it is never drawn in play) and the
// minimap layer on its own.

#include <filesystem>
#include <vector>

#include "tools/artbaker/Image.h"

namespace mh::artbake {

struct RoomRenderOptions {
    int scale = 1;
    bool collision = false;  // lay the collision layer over the picture, half transparent
    bool minimap = false;    // only the minimap layer
    // Asset roots, as the game has them: a tileset picture that is not on disk where its tileset points
    // (baked pictures live in the build tree, not beside the sources) is looked up by its path relative to
    // the first root, below each root in turn.
    std::vector<std::filesystem::path> assetRoots = {};
};

Image RenderRoom(const std::filesystem::path& mapFile, const RoomRenderOptions& options);

}  // namespace mh::artbake
