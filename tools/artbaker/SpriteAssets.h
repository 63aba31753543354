#pragma once
// The Sprite data assets of a baked sheet, one JSON file per tile, so that the game names a picture by the
// tile's name and never by its place on the sheet:
//
//   <sprites folder>/<sheet name>/<tile>.json
//   { "texture": "baked/sprites/items.png", "rect": [x, y, w, h], "pivot": [0.5, 0.5], "pixelsPerUnit": 16 }
//
// rect is in pixels from the sheet's lower-left corner (the engine's convention); the texture path is
// relative to the asset root, which is the folder that holds the sprites folder. The four fields above
// belong to the baker; anything else a file holds (a physicsShape drawn by hand) is kept on rewriting.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/artbaker/SheetBaker.h"

namespace mh::artbake {

struct SpriteAsset {
    std::string name;      // the tile's
    nlohmann::json value;  // the baker's four fields
};

inline constexpr int kPixelsPerUnit = 16;

std::vector<SpriteAsset> MakeSprites(const SheetDescription& sheet, const BakedSheet& baked,
                                     const std::filesystem::path& spritesFolder);

// The file text of a sprite: the baker's fields first, one per line, then any other fields, sorted.
std::string SpriteText(const nlohmann::json& sprite);

// Writes every sprite of the sheet (a file only when its text changes) and removes the files of tiles
// that are no longer on it. Returns the number of files written or removed.
int WriteSprites(const SheetDescription& sheet, const BakedSheet& baked,
                 const std::filesystem::path& spritesFolder);

// A BakeError naming the first sprite file that is missing, differs from the sheet in one of the baker's
// fields, or belongs to no tile of the sheet.
void CheckSprites(const SheetDescription& sheet, const BakedSheet& baked,
                  const std::filesystem::path& spritesFolder);

}  // namespace mh::artbake
