#pragma once
// Tiles written as text grids, one character per pixel in the project palette.
//
// A .tiles file holds any number of tiles. Each starts with a header line and, unless it is made purely
// from another tile, is followed by its grid: kTileSize rows of kTileSize characters, or the size the
// header gives:
//
//   tile floor_a                         a new tile, the grid follows
//   tile boss_idle size 32x32            a tile of another size: 32 rows of 32 characters follow
//   tile wall_top_e from wall_top_w flipx
//                                         made from another tile (of any file of the same sheet), no grid
//   tile floor_moss_a from floor_a over   made from another tile, then the grid follows and is laid over
//                                         it: '.' in an overlay grid lets the base show through; it has
//                                         the size of the picture it lies on
//   tile roll_0 size 16x24 blank paste ball 0 8
//                                         an empty picture of that size, with another tile laid onto it
//
// Header words after the name, applied in the order written: "kind <kind>" (the tile's role for the game,
// see kKinds), "size <W>x<H>" (of the tile's own grid or blank picture; 16x16 when not given), "from
// <tile>", "blank", "flipx", "flipy", "rot90" (quarter turn clockwise, which swaps width and height),
// "recolor a>b ..." (each pair maps a palette character, or a whole palette ramp onto another ramp of the
// same length), "shift <dx> <dy>" (moves the picture right and down; what leaves it is lost), "paste
// <tile> [<dx> <dy>]" (lays another tile over the picture, its top-left corner at dx, dy), "over".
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
// Big enough for any boss; bigger grids are almost certainly a typing mistake in the header.
inline constexpr int kLargestTile = 256;

// The kinds the game recognises on tiles (the "kind" property of a tileset).
inline constexpr std::array<std::string_view, 6> kKinds = {"collision",    "enemyUnwalkable", "preferredPath",
                                                           "minimapFloor", "minimapWall",     "minimapDoor"};

// A resolved tile of the standard size: kTileSize rows of kTileSize palette characters.
using TileGrid = std::array<std::string, kTileSize>;

// A resolved tile of any size: height rows of width palette characters.
struct PixelGrid {
    int width = 0, height = 0;
    std::vector<std::string> rows;

    PixelGrid() = default;
    PixelGrid(int w, int h, char fill = kTransparent) : width(w), height(h), rows(h, std::string(w, fill)) {}
    bool operator==(const PixelGrid&) const = default;
};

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

    // The tile's final characters: base, transforms, pastes and overlay applied. Unknown bases and cycles
    // are reported at the header line of the tile that names them.
    PixelGrid ResolvePixels(const std::string& name) const;
    // The same for a tile of the standard size; any other size is a BakeError at its header.
    TileGrid Resolve(const std::string& name) const;

private:
    struct Step {
        enum class Type { FlipX, FlipY, Rot90, Recolor, Shift, Paste } type = Type::FlipX;
        std::array<char, 128> map{};  // Recolor only: identity except for the mapped characters
        int dx = 0, dy = 0;           // Shift and Paste
        std::string tile;             // Paste
    };
    struct Def {
        std::string name, kind, base, file;
        int line = 0;
        std::vector<Step> steps;
        bool hasGrid = false, blank = false, sized = false;  // sized: the header gave the size
        int width = kTileSize, height = kTileSize;           // of the own grid or the blank picture
        std::vector<std::string> grid;
    };

    PixelGrid Resolve(const Def& def, std::vector<const Def*>& chain) const;
    const Def& Find(const std::string& name, const Def& user, const char* role) const;
    Step ParseRecolor(const std::vector<std::string>& pairs, const std::string& file, int line) const;

    const Palette& palette_;
    std::map<std::string, Def> tiles_;
};

}  // namespace mh::artbake
