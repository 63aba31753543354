#pragma once
// Tiles written as text grids, one character per pixel in the project palette.
//
// A .tiles file holds any number of tiles. Each starts with a header line and, unless it is made purely
// from another tile, is followed by exactly kTileSize grid rows of kTileSize characters:
//
//   tile floor_a                         a new tile, the grid follows
//   tile wall_top_e from wall_top_w flipx
//                                         made from another tile (of any file of the same sheet), no grid
//   tile floor_moss_a from floor_a over   made from another tile, then the grid follows and is laid over
//                                         it: '.' in an overlay grid lets the base show through
//
// Header words after the name, applied in the order written: "kind <kind>" (the tile's role for the game,
// see kKinds), "from <tile>", "flipx", "flipy", "rot90" (quarter turn clockwise), "recolor a>b ..." (each
// pair maps a palette character, or a whole palette ramp onto another ramp of the same length), "over".
// Lines starting with '#' and blank lines between tiles are comments.

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/artbaker/Palette.h"

namespace mh::artbake {

inline constexpr int kTileSize = 16;

// The kinds the game recognises on tiles (the "kind" property of a tileset).
inline constexpr std::array<std::string_view, 6> kKinds = {"collision",    "enemyUnwalkable", "preferredPath",
                                                           "minimapFloor", "minimapWall",     "minimapDoor"};

// A resolved tile: kTileSize rows of kTileSize palette characters.
using TileGrid = std::array<std::string, kTileSize>;

class TileLibrary {
public:
    explicit TileLibrary(const Palette& palette) : palette_(palette) {}

    void LoadFile(const std::filesystem::path& file);
    // fileName only labels error lines.
    void Parse(std::string_view text, const std::string& fileName);

    bool Has(const std::string& name) const { return tiles_.count(name) != 0; }
    // Names of every tile, sorted.
    std::vector<std::string> Names() const;
    const std::string& Kind(const std::string& name) const;

    // The tile's final characters: base, transforms and overlay applied. Unknown bases and cycles of
    // "from" are reported at the header line of the tile that names them.
    TileGrid Resolve(const std::string& name) const;

private:
    struct Step {
        enum class Type { FlipX, FlipY, Rot90, Recolor } type;
        std::array<char, 128> map{};  // Recolor only: identity except for the mapped characters
    };
    struct Def {
        std::string name, kind, base, file;
        int line = 0;
        std::vector<Step> steps;
        bool hasGrid = false;
        TileGrid grid;
    };

    TileGrid Resolve(const Def& def, std::vector<const Def*>& chain) const;
    Step ParseRecolor(const std::vector<std::string>& pairs, const std::string& file, int line) const;

    const Palette& palette_;
    std::map<std::string, Def> tiles_;
};

}  // namespace mh::artbake
