// murkhold dungeon: a generated layout drawn to a PNG for content authors.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "dungeon/DungeonBuilder.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/DungeonTools.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "dungeon/RoomTemplateSO.h"
#include "platform/render/PngFile.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"

namespace mh {

namespace {

// Field order matters: the brace-initialised colours below are red, green, blue, and Canvas stores
// the three bytes of a pixel in that order.
struct Rgb {
    uint8_t r, g, b;
};

// A 3×5 pixel font for labels: uppercase letters, digits and a dash.
const char* Glyph(char c) {
    // Each string holds 15 cells, three to a row from the top row down, so index i is column i % 3
    // of row i / 3. For T, "###.#..#..#..#." reads as ###, then .#. four times.
    static const struct {
        char c;
        const char* rows;
    } glyphs[] = {
        {'A', ".#.#.#####.##.#"}, {'B', "##.#.###.#.###."}, {'C', ".###..#..#...##"},
        {'D', "##.#.##.##.###."}, {'E', "####..##.#..###"}, {'F', "####..##.#..#.."},
        {'G', ".###..#.##.#.##"}, {'H', "#.##.#####.##.#"}, {'I', "###.#..#..#.###"},
        {'J', "..#..#..##.#.#."}, {'K', "#.##.###.#.##.#"}, {'L', "#..#..#..#..###"},
        {'M', "#.########.##.#"}, {'N', "##.#.##.##.##.#"}, {'O', ".#.#.##.##.#.#."},
        {'P', "##.#.###.#..#.."}, {'Q', ".#.#.##.###..##"}, {'R', "##.#.###.#.##.#"},
        {'S', ".###...#...###."}, {'T', "###.#..#..#..#."}, {'U', "#.##.##.##.####"},
        {'V', "#.##.##.##.#.#."}, {'W', "#.##.########.#"}, {'X', "#.##.#.#.#.##.#"},
        {'Y', "#.##.#.#..#..#."}, {'Z', "###..#.#.#..###"}, {'0', "####.##.##.####"},
        {'1', ".#.##..#..#.###"}, {'2', "##...#.#.#..###"}, {'3', "##...#.#...###."},
        {'4', "#.##.####..#..#"}, {'5', "####..##...###."}, {'6', ".###..####.####"},
        {'7', "###..#.#..#..#."}, {'8', "####.#####.####"}, {'9', "####.####..###."},
        {'-', "......###......"},
    };
    for (const auto& g : glyphs)
        if (g.c == c) return g.rows;
    // Null tells Text to draw nothing for this character; a space or an underscore ends here.
    return nullptr;
}

class Canvas {
public:
    Canvas(int w, int h, Rgb fill) : w_(w), h_(h), pixels_(size_t(w) * size_t(h) * 3) {
        for (int i = 0; i < w * h; ++i)
            Set(i % w, i / w, fill);
    }
    int width() const { return w_; }
    int height() const { return h_; }
    // Pixels off the canvas are dropped, so the shapes built on Set may reach past the border
    // without checks of their own.
    void Set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        // Rows run from the top of the picture down with no padding between them, the layout
        // WritePng declares with PngRows::TopFirst.
        uint8_t* p = &pixels_[(size_t(y) * size_t(w_) + size_t(x)) * 3];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
    // x1 and y1 are excluded, so rectangles that share an edge coordinate meet without
    // overlapping, and a rectangle with x1 <= x0 paints nothing.
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y, c);
    }
    // The four bars lie inside the rectangle given, so a greater thickness grows towards its
    // middle.
    void Outline(int x0, int y0, int x1, int y1, int thickness, Rgb c) {
        Fill(x0, y0, x1, y0 + thickness, c);
        Fill(x0, y1 - thickness, x1, y1, c);
        Fill(x0, y0, x0 + thickness, y1, c);
        Fill(x1 - thickness, y0, x1, y1, c);
    }
    void Line(int x0, int y0, int x1, int y1, int thickness, Rgb c) {
        // One stamp per pixel of the longer axis leaves no gaps at any slope. When both ends
        // coincide, steps is 0 and the conditionals in the loop avoid dividing by it, which leaves
        // a single stamp.
        int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            int x = steps ? x0 + (x1 - x0) * i / steps : x0, y = steps ? y0 + (y1 - y0) * i / steps : y0;
            Fill(x - thickness / 2, y - thickness / 2, x - thickness / 2 + thickness,
                 y - thickness / 2 + thickness, c);
        }
    }
    // Text centred on (cx, cy), each font pixel scale × scale, on a dark backing so it reads on any room.
    void Text(const std::string& text, int cx, int cy, int scale, Rgb c) {
        // A character takes four font pixels of width, three for the glyph and one for the gap,
        // and the gap after the last is taken off. "BOSS" at scale 3 is 4 * 4 * 3 - 3 = 45 pixels
        // wide and 15 high.
        int w = int(text.size()) * 4 * scale - scale, h = 5 * scale;
        int x = cx - w / 2, y = cy - h / 2;
        Fill(x - scale, y - scale, x + w + scale, y + h + scale, {20, 20, 24});
        for (char ch : text) {
            // The cast keeps toupper defined for bytes above 127, which may be negative as a plain
            // char. Lowercase letters use the uppercase glyphs.
            if (const char* g = Glyph(char(std::toupper(static_cast<unsigned char>(ch)))))
                for (int i = 0; g[i]; ++i)
                    if (g[i] == '#')
                        Fill(x + (i % 3) * scale, y + (i / 3) * scale, x + (i % 3 + 1) * scale,
                             y + (i / 3 + 1) * scale, c);
            // Advances for characters without a glyph too, so they show as a blank of normal width
            // and the text stays within its backing.
            x += 4 * scale;
        }
    }
    bool WritePng(const std::string& path) const {
        std::string error;
        return WritePngFile(path, w_, h_, 3, pixels_.data(), PngRows::TopFirst, error);
    }

private:
    int w_, h_;
    std::vector<uint8_t> pixels_;
};

// The first matching flag decides, so the entrance and boss tests come before the corridor ones. A
// room without a type is plain grey.
Rgb ColourOf(const RoomNodeTypeSO* type) {
    if (!type) return {120, 120, 120};
    if (type->isEntrance) return {70, 160, 90};
    if (type->isBossRoom) return {170, 50, 50};
    if (type->isCorridorNS || type->isCorridorEW || type->isCorridor) return {115, 110, 100};
    // Ordinary rooms: a colour of their own from the type's name, so every type is told apart.
    static const Rgb palette[] = {{70, 110, 170}, {60, 150, 150}, {130, 90, 170}, {190, 150, 50},
                                  {170, 100, 60}, {90, 140, 60},  {160, 80, 130}};
    // The remainder of the hash picks the palette entry, so rooms of one type share a colour. A
    // type without a name is hashed by its asset path instead.
    size_t h = std::hash<std::string>{}(type->roomNodeTypeName.empty() ? Assets::PathOf(type)
                                                                       : type->roomNodeTypeName);
    return palette[h % std::size(palette)];
}

Rgb Darker(Rgb c) {
    return {uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2)};
}

// Draws the rooms into a PNG at path; false when the file cannot be written.
bool DrawLayout(const RoomDictionary& rooms, const std::string& path) {
    // Starts inside out, so that the first room replaces both corners whatever its coordinates,
    // negative ones included.
    Vector2Int lo{INT32_MAX, INT32_MAX}, hi{INT32_MIN, INT32_MIN};
    for (const Room& r : rooms) {
        lo = {std::min(lo.x, r.lowerBounds.x), std::min(lo.y, r.lowerBounds.y)};
        hi = {std::max(hi.x, r.upperBounds.x), std::max(hi.y, r.upperBounds.y)};
    }
    const int margin = 2;
    // Bounds are inclusive, hence the + 1. Rooms from x 0 to 9 span 10 cells, and the margin on
    // both sides makes 14.
    int spanX = hi.x - lo.x + 1 + 2 * margin, spanY = hi.y - lo.y + 1 + 2 * margin;
    // Large enough to read the labels, small enough to open anywhere.
    int scale = std::clamp(1600 / std::max(spanX, spanY), 4, 12);
    // The scale is in pixels per cell. A span of 200 cells gives 1600 / 200 = 8, a span of 100
    // gives 16 and is held to 12, and a span of 500 gives 3 and is raised to 4.
    Canvas canvas(spanX * scale, spanY * scale, {28, 26, 32});
    // Cell (x, y) of the dungeon, y up, to the pixel of its top-left corner.
    auto px = [&](int x) { return (x - lo.x + margin) * scale; };
    // Image rows grow downwards, so y is measured from the highest cell. The bottom edge of cell y
    // is therefore py(y - 1), which the fills below pass as their end.
    auto py = [&](int y) { return (hi.y - y + margin) * scale; };
    // The right edge is the left edge of the cell after the last. With lo.x 0 and scale 8, cells 3
    // to 6 run from pixel 40 to 72 and centre on 56.
    auto centreX = [&](const Room& r) { return (px(r.lowerBounds.x) + px(r.upperBounds.x + 1)) / 2; };
    auto centreY = [&](const Room& r) { return (py(r.upperBounds.y) + py(r.lowerBounds.y - 1)) / 2; };

    // Later passes paint over earlier ones: floors and walls, then joins, then doorways, then
    // outlines and labels.
    for (const Room& r : rooms) {
        Rgb colour = ColourOf(r.roomNodeType);
        const RoomTileLayer* collision =
            r.roomTemplate ? r.roomTemplate->GetTileLayer("collisionTilemap") : nullptr;
        for (int y = r.lowerBounds.y; y <= r.upperBounds.y; ++y)
            for (int x = r.lowerBounds.x; x <= r.upperBounds.x; ++x) {
                // Tile layers are indexed in the template's own cells. With a room placed at (40,
                // 10) and template bounds from (0, 0), dungeon cell (42, 13) reads template cell
                // (2, 3).
                Vector2Int cell = Vector2Int{x, y} - r.lowerBounds + r.templateLowerBounds;
                bool wall =
                    collision && r.roomTemplate->GetTileKind(collision->GidAt(cell)) == TileKind::collision;
                canvas.Fill(px(x), py(y), px(x + 1), py(y - 1), wall ? Darker(colour) : colour);
            }
    }
    // The joins: from each room's centre through its parent doorway to the parent's centre.
    for (const Room& r : rooms) {
        const Room* parent = rooms.Find(r.parentRoomID);
        if (!parent || r.parentRoomID.empty()) continue;
        for (const Doorway& d : r.doorWayList) {
            if (!d.isConnected) continue;
            Vector2Int cell = r.lowerBounds + d.position - r.templateLowerBounds;
            // Of the connected doorways, the one wanted opens into the parent: one step outwards
            // must land within the parent's bounds. Doorways that lead on to children are passed
            // over by this test.
            Vector2Int outside = cell + OutwardStep(d.orientation);
            bool joinsParent = outside.x >= parent->lowerBounds.x && outside.x <= parent->upperBounds.x &&
                               outside.y >= parent->lowerBounds.y && outside.y <= parent->upperBounds.y;
            if (!joinsParent) continue;
            int dx = px(cell.x) + scale / 2, dy = py(cell.y) + scale / 2;
            int ox = px(outside.x) + scale / 2, oy = py(outside.y) + scale / 2;
            int thickness = std::max(1, scale / 4);
            canvas.Line(centreX(r), centreY(r), dx, dy, thickness, {235, 235, 225});
            canvas.Line(dx, dy, ox, oy, thickness, {235, 235, 225});
            canvas.Line(ox, oy, centreX(*parent), centreY(*parent), thickness, {235, 235, 225});
        }
    }
    for (const Room& r : rooms)
        for (const Doorway& d : r.doorWayList) {
            Vector2Int cell = r.lowerBounds + d.position - r.templateLowerBounds;
            // Painted after the joins, so the marker stays visible where a line crosses the
            // doorway.
            canvas.Fill(px(cell.x), py(cell.y), px(cell.x + 1), py(cell.y - 1),
                        d.isConnected ? Rgb{250, 215, 60} : Rgb{90, 30, 30});
        }
    int textScale = std::max(1, scale / 4);
    for (const Room& r : rooms) {
        bool entrance = r.roomNodeType && r.roomNodeType->isEntrance,
             boss = r.roomNodeType && r.roomNodeType->isBossRoom;
        // Half a cell outside the room, the frame clears its tiles: at scale 12 it starts 6 pixels
        // out and is 4 thick.
        if (entrance || boss)
            canvas.Outline(px(r.lowerBounds.x) - scale / 2, py(r.upperBounds.y) - scale / 2,
                           px(r.upperBounds.x + 1) + scale / 2, py(r.lowerBounds.y - 1) + scale / 2,
                           std::max(2, scale / 3), entrance ? Rgb{255, 255, 255} : Rgb{255, 60, 40});
        bool corridor = r.roomNodeType && (r.roomNodeType->isCorridorNS || r.roomNodeType->isCorridorEW);
        if (!corridor)
            canvas.Text(entrance ? "ENTRANCE"
                        : boss   ? "BOSS"
                                 : r.id,
                        centreX(r), centreY(r), textScale, {240, 240, 240});
    }
    return canvas.WritePng(path);
}

}  // namespace

std::string DungeonLevelPath(int level) {
    return "data/dungeon/levels/Level" + std::to_string(level) + ".json";
}

// Checks that the level file exists, builds the layout in a throwaway world and hands the finished
// room dictionary to DrawLayout. The world owns the builder, so it has to live until the last line
// is printed.
int RunDungeonCommand(int level, uint64_t seed, const std::string& pngPath) {
    std::string path = DungeonLevelPath(level);
    // Tested before loading, so that an absent level returns 2, while a file that exists but does
    // not load falls to the build check and returns 1.
    if (level < 1 || Assets::Resolve(path).empty()) {
        std::fprintf(stderr, "murkhold dungeon: there is no level %d (%s)\n", level, path.c_str());
        return 2;
    }
    const DungeonLevelSO* dungeonLevel = Assets::Load<DungeonLevelSO>(path);
    World world;
    // The seed has to be in place before GenerateDungeon runs, since the command promises a layout
    // for that seed.
    world.SeedRun(seed);
    DungeonBuilder* builder = world.CreateEntity("DungeonBuilder")->AddComponent<DungeonBuilder>();
    if (!dungeonLevel || !builder->GenerateDungeon(dungeonLevel)) {
        std::fprintf(stderr, "murkhold dungeon: level %d (%s) did not build with seed %llu\n", level,
                     path.c_str(), (unsigned long long)seed);
        return 1;
    }
    if (!DrawLayout(builder->dungeonBuilderRoomDictionary, pngPath)) {
        std::fprintf(stderr, "murkhold dungeon: cannot write %s\n", pngPath.c_str());
        return 1;
    }
    std::printf("Level %d \"%s\", seed %llu: graph %s, %zu rooms after %d attempts; wrote %s\n", level,
                dungeonLevel->levelName.c_str(), (unsigned long long)seed,
                Assets::PathOf(builder->roomNodeGraph).c_str(), builder->dungeonBuilderRoomDictionary.size(),
                builder->buildAttemptCount, pngPath.c_str());
    return 0;
}

}  // namespace mh
