// murkhold-roomgen: a room drawn as text becomes a Tiled map whose tiles, doorways and copy blocks follow
// the tileset's rules, and which loads and validates.

#include <gmock/gmock.h>

#include "dungeon/DungeonTools.h"
#include "dungeon/RoomTemplateSO.h"
#include "platform/runtime/Assets.h"
#include "support/TestWorld.h"
#include "tools/roomgen/RoomLayout.h"
#include "tools/roomgen/RoomMapWriter.h"

namespace mh {
namespace {

using roomgen::RoomLayout;

// The drawing is 12 cells wide and 10 high. Its first row is the top, y 9, and its last is y 0, so
// the @ in the sixth row, column 5, is the cell (5, 4). The tests find rows by their exact text
// and one expects a line number, so a changed or added line here breaks them.
constexpr const char* kLayout = R"(# a test room
guid          gen-1
roomNodeType  data/dungeon/types/SmallRoom.json
prefab        templates/rooms/Room.json
spawnParameters data/dungeon/levels/Level1.json 1 3 1 2 2 4

map
#####NNN####
##T##NNN####
#####NNN####
#..........#
W..........#
W....@.....E
W..........E
#..........E
#..........#
####SSS#####
)";

// Runs a layout through the generator and gives names to the tiles of the template loaded from the
// result. A test has to set room before it calls tileset or TileName, since both read through it.
class RoomGen : public test::WorldTest {
protected:
    // The map text of a layout, and the findings.
    std::string Generate(const std::string& text, std::vector<std::string>& errors) {
        RoomLayout layout;
        std::string tsj;
        std::string why;
        EXPECT_TRUE(Assets::ReadText("tilesets/dungeon.tsj", tsj, why));
        roomgen::TileNames tiles;
        tiles.Read(tsj, "dungeon.tsj", errors);
        // A layout that does not parse gives an empty map text and leaves the reasons in errors.
        if (!roomgen::ParseRoomLayout(text, "Test.room", layout, errors)) return {};
        // The tileset's path is relative to the map, and the tests save their maps under rooms/.
        return roomgen::WriteRoomMap(layout, tiles, "../tilesets/dungeon.tsj", errors);
    }

    const RoomTemplateSO* room = nullptr;
    const TiledTileset* tileset() const { return room->tilesets.front().tileset; }
    // Gives "" for an empty cell. TileId drops the flip bits, and the tileset's first gid is 1, so
    // id 77 is tiles[76].
    std::string TileName(const char* tag, Vector2Int cell) const {
        uint32_t id = tilegid::TileId(room->GetTileLayer(tag)->GidAt(cell));
        return id == 0 ? "" : tileset()->tiles[id - 1].name;
    }
};

// Walls up a doorway on every layer the way the room work does: north and south doorways repeat the first
// column of the copy block over the columns to its right, east and west ones the first row over the rows
// below it.
void WallUp(std::vector<RoomTileLayer>& layers, const Doorway& d) {
    Vector2Int s = d.doorwayStartCopyPosition;
    bool horizontal = d.orientation == Orientation::north || d.orientation == Orientation::south;
    for (RoomTileLayer& layer : layers) {
        // Cells are stored row by row from y 0 upward. Nothing checks the range, so the block and
        // the one column or row beyond it must lie within the layer.
        auto at = [&](int x, int y) -> uint32_t& { return layer.cells[size_t(y * layer.width + x)]; };
        // The steps must run in this order, because each copy is the source of the next. For the
        // north doorway, column 3 goes to 4, then 4 to 5, and so on to 8, so all five end up like
        // column 3. Run backwards, it would merely shift the columns by one.
        for (int i = 0; i < (horizontal ? d.doorwayCopyTileWidth : d.doorwayCopyTileHeight); ++i)
            for (int j = 0; j < (horizontal ? d.doorwayCopyTileHeight : d.doorwayCopyTileWidth); ++j) {
                if (horizontal)
                    at(s.x + i + 1, s.y - j) = at(s.x + i, s.y - j);
                else
                    at(s.x + j, s.y - i - 1) = at(s.x + j, s.y - i);
            }
    }
}

// Checks the loaded map against cells worked out by hand from the drawing, then walls up its
// doorways and looks for leftovers.
TEST_F(RoomGen, ALayoutBecomesAMapWithFramedDoorwaysThatWallUpCleanly) {
    std::vector<std::string> errors;
    std::string map = Generate(kLayout, errors);
    ASSERT_THAT(errors, testing::IsEmpty());
    WriteAsset("rooms/Gen.tmj", map);
    room = Assets::Load<RoomTemplateSO>("rooms/Gen.tmj");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->upperBounds, Vector2Int(11, 9));
    ASSERT_EQ(room->spawnPositionArray.size(), 1u);
    EXPECT_EQ(room->spawnPositionArray[0], Vector2Int(5, 4));
    ASSERT_EQ(room->roomEnemySpawnParametersList.size(), 1u);
    // The last number on the spawnParameters line.
    EXPECT_EQ(room->roomEnemySpawnParametersList[0].maxSpawnInterval, 4);

    // Doorways on the middle cell of their gap, copy blocks as the tileset's README lays them down.
    struct Expected {
        // The north gap spans columns 5 to 7, so the doorway is at 6. Its frame takes 4 and 8, and
        // the block starts one further left, on the plain wall at 3; five columns are then filled,
        // 4 to 8. Side gaps work the same way downwards: the west gap at y 5 to 3 has its frame at
        // 6 and 2 and its block at 7.
        Orientation orientation;
        Vector2Int cell, copy;
        int width, height;
    } expected[] = {{Orientation::north, {6, 9}, {3, 9}, 5, 4},
                    {Orientation::east, {11, 3}, {11, 6}, 1, 5},
                    {Orientation::south, {5, 0}, {2, 0}, 5, 1},
                    {Orientation::west, {0, 4}, {0, 7}, 1, 5}};
    ASSERT_EQ(room->doorwayList.size(), 4u);
    // The doorways are expected in the order north, east, south, west.
    for (size_t i = 0; i < 4; ++i) {
        const Doorway& d = room->doorwayList[i];
        SCOPED_TRACE(std::string(EnumToString(d.orientation)));
        EXPECT_EQ(d.orientation, expected[i].orientation);
        EXPECT_EQ(d.position, expected[i].cell);
        EXPECT_EQ(d.doorwayStartCopyPosition, expected[i].copy);
        EXPECT_EQ(d.doorwayCopyTileWidth, expected[i].width);
        EXPECT_EQ(d.doorwayCopyTileHeight, expected[i].height);
    }

    // The frames around the gaps, the wall dressing and what the collision and minimap layers say.
    EXPECT_EQ(TileName("groundTilemap", {4, 9}), "wall_inner_br");
    EXPECT_EQ(TileName("groundTilemap", {8, 9}), "wall_inner_bl");
    EXPECT_EQ(TileName("groundTilemap", {4, 8}), "doorframe_n_left_upper");
    EXPECT_EQ(TileName("groundTilemap", {8, 7}), "doorframe_n_right_lower");
    EXPECT_EQ(TileName("frontTilemap", {3, 0}), "doorframe_s_left");
    EXPECT_EQ(TileName("frontTilemap", {7, 0}), "doorframe_s_right");
    EXPECT_EQ(TileName("frontTilemap", {0, 6}), "doorframe_w_top");
    EXPECT_EQ(TileName("groundTilemap", {0, 2}), "doorframe_w_bottom");
    EXPECT_EQ(TileName("frontTilemap", {11, 5}), "doorframe_e_top");
    EXPECT_EQ(TileName("decoration1Tilemap", {2, 8}), "torch");
    EXPECT_EQ(TileName("decoration1Tilemap", {1, 6}), "shadow_nw");
    // The gap is open through the full depth of the north wall, so there is no collision in its
    // middle row either.
    EXPECT_EQ(TileName("collisionTilemap", {6, 8}), "");
    EXPECT_EQ(TileName("collisionTilemap", {0, 7}), "collision");
    EXPECT_EQ(TileName("minimapTilemap", {0, 4}), "minimap_door");
    EXPECT_EQ(TileName("minimapTilemap", {5, 4}), "minimap_floor");

    // Walling every doorway up leaves plain wall: collision across each gap and no frame piece standing.
    std::vector<RoomTileLayer> layers = room->tileLayers;
    // Works on a copy of the layers; room keeps its open doorways for the comparison below.
    for (const Doorway& d : room->doorwayList)
        WallUp(layers, d);
    // A bare template around the walled-up layers, there so that GetTileLayer can find them by
    // tag.
    RoomTemplateSO closed;
    closed.tileLayers = layers;
    closed.tilesets = room->tilesets;
    for (const Doorway& d : room->doorwayList)
        EXPECT_EQ(room->GetTileKind(closed.GetTileLayer("collisionTilemap")->GidAt(d.position)),
                  TileKind::collision);
    for (const RoomTileLayer& layer : layers)
        for (uint32_t gid : layer.cells) {
            // Gid 0 is an empty cell and has no tile to look up; the index below would wrap round.
            if (gid == 0) continue;
            const std::string& name = tileset()->tiles[tilegid::TileId(gid) - 1].name;
            EXPECT_FALSE(name.starts_with("doorframe") || name.starts_with("wall_inner") ||
                         name.starts_with("floor_threshold") || name == "minimap_door")
                << name << " left on " << layer.tag;
        }
    EXPECT_THAT(ValidateDungeonContent(),
                testing::Not(testing::Contains(testing::HasSubstr("rooms/Gen.tmj"))));
}

// Each prop line ties a character to a template. In the drawing that character has to act as floor
// and also place the template on its cell.
TEST_F(RoomGen, PropCharactersBecomeFloorWithThePropsTemplateOnIt) {
    std::string text = kLayout;
    text.replace(text.find("map\n"), 4,
                 "prop P templates/items/Pot.json\nprop $ templates/items/ChestSpawnerTreasure.json\nmap\n");
    // Only the row at y 6 is a plain row with a W row below it. The 12 characters replaced are
    // that row alone, so its line break and the next row stay, and P lands on (1, 6).
    text.replace(text.find("#..........#\nW.."), 12, "#P.........#");
    // Likewise the row at y 2, the one with an E whose next row starts with a wall; $ is its
    // column 9.
    text.replace(text.find("#..........E\n#"), 12, "#........$.E");
    std::vector<std::string> errors;
    std::string map = Generate(text, errors);
    ASSERT_THAT(errors, testing::IsEmpty());
    WriteAsset("rooms/GenProps.tmj", map);
    room = Assets::Load<RoomTemplateSO>("rooms/GenProps.tmj");
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(room->propList.size(), 2u);
    EXPECT_EQ(room->propList[0].position, Vector2Int(1, 6));
    EXPECT_EQ(room->propList[0].templatePath, "templates/items/Pot.json");
    EXPECT_EQ(room->propList[1].position, Vector2Int(9, 2));
    EXPECT_EQ(room->propList[1].templatePath, "templates/items/ChestSpawnerTreasure.json");
    for (const auto& prop : room->propList) {
        EXPECT_NE(TileName("groundTilemap", prop.position), "");
        EXPECT_EQ(TileName("collisionTilemap", prop.position), "");
    }
}

TEST_F(RoomGen, ALayoutThatBreaksTheRulesSaysWhereAndWritesNothing) {
    // Swaps the first match only. If the text to be replaced is not in the layout, replace throws,
    // so a case cannot silently test the unchanged drawing.
    auto layoutWith = [](const std::string& from, const std::string& to) {
        std::string text = kLayout;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string layout;
        const char* message;
    } cases[] = {
        {"a gap two cells wide", layoutWith("####SSS#####", "####SS######"), "3 cells across"},
        {"a wall inside the room", layoutWith("W....@.....E", "W....#.....E"),
         ":13: column 6: inside the walls"},
        {"dressing on a jamb", layoutWith("##T##NNN####", "####TNNN####"), "door jamb"},
        {"a gap without its plain wall", layoutWith("####SSS#####", "##SSS#######"), "plain wall column"},
        {"a side gap against the south wall",
         layoutWith("W..........#\nW....@.....E\nW..........E\n#..........E\n#..........#",
                    "#..........#\n#....@.....E\nW..........E\nW..........E\nW..........#"),
         "a side gap needs a frame"},
        {"an unknown cell", layoutWith("#..........#\nW..", "#....?.....#\nW.."), "unknown cell '?'"},
        {"no guid", layoutWith("guid          gen-1\n", ""), "no guid"},
        {"an unknown key", layoutWith("prefab ", "prefix "), "unknown key \"prefix\""},
        {"a prop on a character the drawing uses",
         layoutWith("prefab ", "prop . templates/items/Pot.json\nprefab "), "prop takes a character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        // No map text may come back, whether the fault shows while parsing or while writing.
        EXPECT_EQ(Generate(c.layout, errors), "");
        EXPECT_THAT(errors, testing::Contains(testing::AllOf(testing::HasSubstr("Test.room:"),
                                                             testing::HasSubstr(c.message))));
    }
}

}  // namespace
}  // namespace mh
