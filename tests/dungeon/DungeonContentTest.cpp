// The game's own dungeon content: every level builds, every room keeps the builder's promises, and
// every authoring check passes.

#include <gmock/gmock.h>

#include <deque>
#include <set>

#include "dungeon/DungeonBuilder.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/DungeonTools.h"
#include "dungeon/RoomNodeGraphSO.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "dungeon/RoomTemplateSO.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Random.h"
#include "rooms/InstantiatedRoom.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// Bounds are inclusive, hence <= on both axes. Columns 0 to 4 and 5 to 9 give max 5 and min 4, so
// they are apart; 0 to 5 and 5 to 9 give 5 and 5, so they overlap. Rooms overlap only if both axes
// do.
bool Overlap(const Room& a, const Room& b) {
    return std::max(a.lowerBounds.x, b.lowerBounds.x) <= std::min(a.upperBounds.x, b.upperBounds.x) &&
           std::max(a.lowerBounds.y, b.lowerBounds.y) <= std::min(a.upperBounds.y, b.upperBounds.y);
}

// The graph's nodes breadth-first from the entrance, children in list order.
std::vector<std::string> BreadthFirst(const RoomNodeGraphSO& graph) {
    // Visited nodes are not remembered, so the graph must be a tree: a node with two parents would
    // be listed twice, and a cycle would never end.
    std::vector<std::string> order;
    std::deque<const RoomNodeSO*> open;
    for (const RoomNodeSO& n : graph.roomNodeList)
        if (n.roomNodeType->isEntrance) open.push_back(&n);
    while (!open.empty()) {
        const RoomNodeSO* n = open.front();
        open.pop_front();
        order.push_back(n->id);
        for (const RoomNodeSO* c : graph.GetChildRoomNodes(*n))
            open.push_back(c);
    }
    return order;
}

// Checks one built level against the promises of the builder.
void CheckLayout(const DungeonBuilder& builder, const DungeonLevelSO& level, uint64_t seed) {
    // A failed ASSERT leaves only this function, so the caller carries on with the next seed.
    SCOPED_TRACE(level.path + " seed " + std::to_string(seed));
    const RoomDictionary& rooms = builder.dungeonBuilderRoomDictionary;
    ASSERT_NE(builder.roomNodeGraph, nullptr);
    std::vector<std::string> ids;
    for (const Room& r : rooms)
        ids.push_back(r.id);
    // This compares order as well as content: walking the dictionary must give the rooms in the
    // order in which the graph reaches them, with no node left out.
    EXPECT_EQ(ids, BreadthFirst(*builder.roomNodeGraph));

    for (const Room& r : rooms) {
        SCOPED_TRACE(r.id);
        const RoomTemplateSO* t = r.roomTemplate;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(r.templateID, t->guid);
        EXPECT_TRUE(r.isPositioned);
        // Placing a room moves it but must not resize it, so both pairs of bounds span the same
        // distance.
        EXPECT_EQ(r.upperBounds - r.lowerBounds, r.templateUpperBounds - r.templateLowerBounds);
        EXPECT_EQ(r.templateLowerBounds, t->lowerBounds);
        // Shared, not copied.
        EXPECT_EQ(r.spawnPositionArray.data(), t->spawnPositionArray.data());
        EXPECT_EQ(r.roomLevelEnemySpawnParametersList.data(), t->roomEnemySpawnParametersList.data());
        // A room with no enemy spawn parameters for this level has nothing to fight and starts out
        // cleared.
        EXPECT_EQ(r.isClearedOfEnemies, r.GetRoomEnemySpawnParameters(&level) == nullptr);
        bool entrance = r.roomNodeType->isEntrance;
        EXPECT_EQ(r.parentRoomID.empty(), entrance);
        EXPECT_EQ(r.isPreviouslyVisited, entrance);
        // The entity sits at the room's offset.
        ASSERT_TRUE(r.instantiatedRoom);
        EXPECT_EQ(r.instantiatedRoom->room, &r);
        Vector2Int offset = r.lowerBounds - r.templateLowerBounds;
        EXPECT_EQ(r.instantiatedRoom->transform().position(), Vector3(float(offset.x), float(offset.y), 0));
        // Joined to its parent through facing doorways on neighbouring cells.
        if (!entrance) {
            const Room* parent = rooms.Find(r.parentRoomID);
            ASSERT_NE(parent, nullptr);
            bool joined = false;
            // The connected flag does not say which room is on the other side, so every pair of
            // doorways is tried and one matching pair is enough.
            for (const Doorway& d : r.doorWayList)
                for (const Doorway& p : parent->doorWayList)
                    if (d.isConnected && p.isConnected &&
                        d.orientation == OppositeOrientation(p.orientation)) {
                        // Doorway positions are in template cells, so both are moved into dungeon
                        // cells before they are compared. With lower bounds (5, -4) and template
                        // lower bounds (0, 0), a west doorway at (0, 6) lies at (5, 2), and one
                        // step outward gives (4, 2), where the parent's doorway must be.
                        Vector2Int a = r.lowerBounds + d.position - r.templateLowerBounds;
                        Vector2Int b = parent->lowerBounds + p.position - parent->templateLowerBounds;
                        joined |= a + OutwardStep(d.orientation) == b;
                    }
            EXPECT_TRUE(joined);
        }
        for (const Room& other : rooms) {
            // A room always overlaps itself, so it is skipped by address.
            if (&other == &r) continue;
            EXPECT_FALSE(Overlap(r, other)) << "overlaps " << other.id;
        }
    }
}

using DungeonContent = test::WorldTest;

TEST_F(DungeonContent, EveryLevelBuildsForTheFirst200SeedsAndKeepsItsRoomsApart) {
    // One builder serves all 600 builds, so each build after the first also has to clear away the
    // one before it.
    DungeonBuilder* builder = world.CreateEntity("DungeonBuilder")->AddComponent<DungeonBuilder>();
    for (int levelNumber = 1; levelNumber <= 3; ++levelNumber) {
        const DungeonLevelSO* level = Assets::Load<DungeonLevelSO>(DungeonLevelPath(levelNumber));
        ASSERT_NE(level, nullptr);
        for (uint64_t seed = 1; seed <= 200; ++seed) {
            // Seeding right before each build makes a failure repeatable from the level and seed
            // in its message.
            Random::InitState(seed);
            ASSERT_TRUE(builder->GenerateDungeon(level)) << level->path << " seed " << seed;
            CheckLayout(*builder, *level, seed);
            world.Flush();
        }
        // Building never touches the templates' own doorways.
        for (const RoomTemplateSO* t : level->roomTemplateList)
            for (const Doorway& d : t->doorwayList)
                EXPECT_FALSE(d.isConnected || d.isUnavailable) << t->path;
    }
    // The log is not cleared between builds, so this covers every level and seed at once.
    EXPECT_THAT(log.Texts(LogLevel::Error), testing::IsEmpty());
}

TEST_F(DungeonContent, ValidatePassesOnTheGamesContent) {
    // An empty result means that no check found a problem; on failure the matcher prints the
    // entries.
    EXPECT_THAT(ValidateDungeonContent(), testing::IsEmpty());
}

}  // namespace
}  // namespace mh
