// The tiles of GameResources that the rooms' path costs read, written as "<tileset>#<tile name>".

#include <gtest/gtest.h>

#include "core/GameResources.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Resources.h"
#include "platform/tiles/TiledTileset.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using RoomResources = test::WorldTest;

// Checks that GameResources hands out the very tile objects the dungeon tileset holds, and that a
// reference it cannot resolve fails the whole load. The second test writes broken records of its
// own and searches the error log for the field and the reason.
TEST_F(RoomResources, PathTilesAreTheTilesetsOwnTiles) {
    GameResources* resources = GameResources::Instance();
    ASSERT_NE(resources, nullptr);
    const TiledTileset* tileset = Assets::Load<TiledTileset>("tilesets/dungeon.tsj");
    ASSERT_NE(tileset, nullptr);
    // The size is asserted first because both entries are indexed below.
    ASSERT_EQ(resources->enemyUnwalkableCollisionTilesArray.size(), 2u);
    EXPECT_EQ(resources->enemyUnwalkableCollisionTilesArray[0],
              tileset->TileAt(tileset->FindTile("collision")));
    EXPECT_EQ(resources->enemyUnwalkableCollisionTilesArray[1]->kind, "enemyUnwalkable");
    EXPECT_EQ(resources->preferredEnemyPathTile, tileset->TileAt(tileset->FindTile("preferred_path")));
    EXPECT_EQ(resources->variableLitShader, "Sprites/VariableLit");
}

// Covers three separate failures: a name the tileset lacks, a reference without its # part, and a
// tileset that does not exist.
TEST_F(RoomResources, ATileReferenceThatNamesNothingIsReportedWithItsField) {
    struct Case {
        const char* reference;
        const char* why;
    } cases[] = {{"tilesets/dungeon.tsj#no_such_tile", "has no tile named \"no_such_tile\""},
                 {"tilesets/dungeon.tsj", "must be written as <tileset path>#<tile name>"},
                 {"tilesets/nowhere.tsj#collision", "tileset tilesets/nowhere.tsj is missing or damaged"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        World fresh;  // each World loads its own record
        // Gives Broken0, Broken1 and Broken2, so no case reads a record written for another.
        std::string name = "Broken" + std::to_string(n++);
        WriteAsset("resources/" + name + ".json", std::string(R"({ "name": "GameResources", "components": [
            { "type": "GameResources", "fields": { "preferredEnemyPathTile": ")") +
                                                      c.reference + R"(" } } ] })");
        // Cleared so that an earlier case's message cannot satisfy this one.
        log.Clear();
        EXPECT_EQ(Resources::Load<GameResources>(name), nullptr);
        bool said = false;
        // The field and the reason must stand in the same log line; two lines with one each do not
        // count.
        for (const std::string& line : log.Texts(LogLevel::Error))
            said |= line.find("preferredEnemyPathTile") != std::string::npos &&
                    line.find(c.why) != std::string::npos;
        EXPECT_TRUE(said);
    }
}

}  // namespace
}  // namespace mh
