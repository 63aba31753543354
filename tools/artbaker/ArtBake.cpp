/*
 * Runs the art baker's command line. RunArtBake passes the words to Run, which has ParseArguments
 * sort them into options and positional words, then bakes a sheet, writes a sheet preview or
 * renders a room, depending on the first positional word. Problems travel up as exceptions and
 * become an exit status only in RunArtBake. The finished pictures all go out through
 * WriteFileAtomically, and the success lines go to the stream the caller passed in.
 */
#include "tools/artbaker/ArtBake.h"

#include <algorithm>
#include <filesystem>

#include "tools/artbaker/BakeError.h"
#include "tools/artbaker/RoomRenderer.h"
#include "tools/artbaker/SheetBaker.h"
#include "tools/artbaker/SpriteAssets.h"
#include "tools/artbaker/TextFile.h"
#include "tools/artbaker/TileLibrary.h"

namespace mh::artbake {
namespace {

constexpr const char* kUsage =
    "usage: murkhold-artbake bake SHEET [--out PNG] [--write-tsj] [--write-sprites DIR | --check-sprites "
    "DIR]\n"
    "       murkhold-artbake preview-sheet SHEET OUT.png [--scale N]\n"
    "       murkhold-artbake render-room MAP.tmj OUT.png [--scale N] [--collision] [--minimap] [--assets "
    "DIR]...\n";

// A mistake in the command line rather than in an input file. It is a type of its own so that
// RunArtBake can add the usage text and return 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One set of options for all commands; each command reads the fields it needs. positional[0] is
// the command and its files follow from index 1. An empty string means that the option was not
// given.
struct Arguments {
    std::vector<std::string> positional;
    std::string out, writeSprites, checkSprites;
    std::vector<std::filesystem::path> assetRoots;
    int scale = 1;
    bool writeTsj = false, collision = false, minimap = false;
};

Arguments ParseArguments(const std::vector<std::string>& args) {
    Arguments parsed;
    // Starts at 1 because args[0] holds the program name, as in argv.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--write-tsj") {
            parsed.writeTsj = true;
        } else if (arg == "--collision") {
            parsed.collision = true;
        } else if (arg == "--minimap") {
            parsed.minimap = true;
        } else if (arg == "--out" || arg == "--scale" || arg == "--write-sprites" ||
                   arg == "--check-sprites" || arg == "--assets") {
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            // The next word is taken as the value whatever it looks like, and the increment keeps
            // it from being read again as an option.
            const std::string& value = args[++i];
            if (arg == "--assets") {
                // Roots add up in the order given, which is the order they are searched in; for
                // the other options the last value wins.
                parsed.assetRoots.push_back(value);
            } else if (arg == "--out") {
                parsed.out = value;
            } else if (arg == "--write-sprites") {
                parsed.writeSprites = value;
            } else if (arg == "--check-sprites") {
                parsed.checkSprites = value;
            } else {
                try {
                    parsed.scale = std::stoi(value);
                } catch (const std::exception&) {
                    // std::stoi throws on text that is no number or does not fit an int. Zero
                    // sends both cases into the range error below.
                    parsed.scale = 0;
                }
                if (parsed.scale < 1 || parsed.scale > 16) throw UsageError("--scale must be 1 to 16");
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to come here and counts as a positional word.
            throw UsageError("unknown option " + arg);
        } else {
            parsed.positional.push_back(arg);
        }
    }
    return parsed;
}

// Lays the baked tiles out with a gap around each on a grey ground, then enlarges the result. The
// size is worked out first, because a tile can reach further right than the plain column count
// says.
Image PreviewSheet(const BakedSheet& baked, int scale) {
    constexpr int kGap = 2;
    constexpr Rgba kGround{72, 72, 80, 255};
    // Every tile keeps its place on the sheet, moved apart by one gap per row and column before it.
    int width = baked.columns * (kTileSize + kGap);
    std::vector<int> rowWidths(baked.rows, 0);
    for (const BakedSheet::Tile& tile : baked.tiles) {
        // The right edge of the tile plus one gap for each column up to its own. A tile at x 32,
        // 16 wide, in column 2 gives 32 + 16 + 3 * 2 = 54.
        rowWidths[tile.row] = tile.x + tile.width + (tile.column + 1) * kGap;
        width = std::max(width, rowWidths[tile.row]);
    }
    Image preview(width + kGap, baked.image.height() + baked.rows * kGap + kGap);
    preview.Fill(kGround);
    for (const BakedSheet::Tile& tile : baked.tiles) {
        // The same tile starts at 2 + 32 + 2 * 2 = 38 and ends at 54, which leaves the last gap of
        // 2 free at the right border.
        const int left = kGap + tile.x + tile.column * kGap, top = kGap + tile.y + tile.row * kGap;
        // Blended rather than set, so that transparent pixels show the ground.
        for (int y = 0; y < tile.height; ++y) {
            for (int x = 0; x < tile.width; ++x)
                preview.Blend(left + x, top + y, baked.image.At(tile.x + x, tile.y + y));
        }
    }
    // Enlarging comes last so that the gaps grow with the tiles: at scale 4 a gap is 8 pixels
    // wide.
    return preview.Scaled(scale);
}

// Bakes one sheet. The tileset and the sprites are dealt with before the PNG, so an exception from
// either check leaves the previous PNG in place.
int Bake(const Arguments& arguments, std::ostream& out) {
    if (arguments.positional.size() != 2) throw UsageError("bake takes one sheet description");
    const std::filesystem::path sheetFile = arguments.positional[1];
    const SheetDescription sheet = SheetDescription::Load(sheetFile);
    const BakedSheet baked = BakeSheet(sheet);
    const std::filesystem::path png =
        arguments.out.empty() ? sheet.image : std::filesystem::path(arguments.out);
    if (!sheet.tileset.empty()) {
        const nlohmann::json tileset = MakeTileset(sheet, baked);
        if (arguments.writeTsj) {
            // Stays null when there is no tileset file yet. With exceptions off, text that does
            // not parse gives a discarded value instead of ending the bake, and MergeTileset
            // receives either one.
            nlohmann::json existing;
            if (std::filesystem::exists(sheet.tileset)) {
                existing =
                    nlohmann::json::parse(ReadTextFile(sheet.tileset), nullptr, /*allow_exceptions=*/false);
            }
            const std::string text = TilesetText(MergeTileset(existing, tileset));
            WriteFileAtomically(sheet.tileset, std::vector<uint8_t>(text.begin(), text.end()));
            out << "wrote " << sheet.tileset.string() << "\n";
        } else {
            CheckTileset(sheet.tileset, tileset, sheetFile);
        }
    }
    if (!arguments.writeSprites.empty() && !arguments.checkSprites.empty())
        throw UsageError("--write-sprites and --check-sprites exclude each other");
    if (!arguments.writeSprites.empty()) {
        const int changed = WriteSprites(sheet, baked, arguments.writeSprites);
        out << "wrote " << changed << " sprite files in "
            << (std::filesystem::path(arguments.writeSprites) / sheet.name).string() << "\n";
    } else if (!arguments.checkSprites.empty()) {
        CheckSprites(sheet, baked, arguments.checkSprites);
    }
    WriteFileAtomically(png, baked.image.EncodePng());
    out << "baked " << png.string() << " (" << sheet.tiles.size() << " tiles, " << baked.image.width() << "x"
        << baked.image.height() << ")\n";
    return 0;
}

int Run(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments arguments = ParseArguments(args);
    if (arguments.positional.empty()) throw UsageError("no command given");
    const std::string& command = arguments.positional[0];
    if (command == "bake") return Bake(arguments, out);
    if (command == "preview-sheet") {
        if (arguments.positional.size() != 3)
            throw UsageError("preview-sheet takes a sheet and an output PNG");
        const BakedSheet baked = BakeSheet(SheetDescription::Load(arguments.positional[1]));
        WriteFileAtomically(arguments.positional[2], PreviewSheet(baked, arguments.scale).EncodePng());
        out << "wrote " << arguments.positional[2] << "\n";
        return 0;
    }
    if (command == "render-room") {
        if (arguments.positional.size() != 3) throw UsageError("render-room takes a map and an output PNG");
        // These are filled in by position, so their order has to follow RoomRenderOptions.
        const Image picture = RenderRoom(arguments.positional[1], {arguments.scale, arguments.collision,
                                                                   arguments.minimap, arguments.assetRoots});
        WriteFileAtomically(arguments.positional[2], picture.EncodePng());
        out << "wrote " << arguments.positional[2] << "\n";
        return 0;
    }
    throw UsageError("unknown command '" + command + "'");
}

}  // namespace

// The UsageError handler must stand before the one for std::exception, which would catch it too
// and return 1 without the usage text.
int RunArtBake(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        return Run(args, out);
    } catch (const UsageError& e) {
        err << "murkhold-artbake: error: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const BakeError& e) {
        // The message of a BakeError already starts with its file and "error:", so no program name
        // goes in front.
        err << e.what() << "\n";
    } catch (const std::exception& e) {
        err << "murkhold-artbake: error: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace mh::artbake
