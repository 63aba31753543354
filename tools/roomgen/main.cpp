// murkhold-roomgen: turns room layouts (ASCII art with a legend, assets/rooms/layouts/*.room) into the
// Tiled maps the game loads (assets/rooms/*.tmj). The maps are committed and stay the source of truth for
// anyone who edits rooms in Tiled; run this again only for rooms still kept as layouts.
//
//   murkhold-roomgen [--tileset FILE.tsj] [--out DIR] LAYOUT.room ...
//
// Each LAYOUT.room becomes DIR/LAYOUT.tmj (DIR defaults to the layout's parent folder's parent, i.e.
// assets/rooms for assets/rooms/layouts/X.room).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/roomgen/RoomLayout.h"
#include "tools/roomgen/RoomMapWriter.h"

namespace fs = std::filesystem;
using namespace mh::roomgen;

namespace {

bool ReadFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: murkhold-roomgen [--tileset FILE.tsj] [--out DIR] LAYOUT.room ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path tileset, outDir;
    std::vector<fs::path> layouts;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--tileset" && i + 1 < argc) {
            tileset = argv[++i];
        } else if (a == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (a.starts_with("--")) {
            return Usage();
        } else {
            layouts.emplace_back(a);
        }
    }
    if (layouts.empty()) return Usage();

    int failures = 0;
    for (const fs::path& layoutPath : layouts) {
        fs::path dir = outDir.empty() ? layoutPath.parent_path().parent_path() : outDir;
        fs::path out = dir / (layoutPath.stem().string() + ".tmj");
        // The map names its tileset relative to itself; by default the one in assets/tilesets.
        fs::path set = tileset.empty() ? dir.parent_path() / "tilesets" / "dungeon.tsj" : tileset;
        std::vector<std::string> errors;
        std::string layoutText, tilesetText;
        RoomLayout layout;
        TileNames tiles;
        if (!ReadFile(layoutPath, layoutText)) {
            errors.push_back(layoutPath.string() + ": cannot be read");
        } else if (!ReadFile(set, tilesetText)) {
            errors.push_back(set.string() + ": cannot be read");
        } else if (ParseRoomLayout(layoutText, layoutPath.string(), layout, errors) &&
                   tiles.Read(tilesetText, set.string(), errors)) {
            std::string source = fs::relative(set, dir).generic_string();
            std::string map = WriteRoomMap(layout, tiles, source, errors);
            if (!map.empty()) {
                std::ofstream o(out, std::ios::binary);
                o << map;
                if (!o)
                    errors.push_back(out.string() + ": cannot be written");
                else
                    std::printf("%s\n", out.string().c_str());
            }
        }
        for (const std::string& e : errors)
            std::fprintf(stderr, "%s\n", e.c_str());
        failures += !errors.empty();
    }
    return failures ? 1 : 0;
}
