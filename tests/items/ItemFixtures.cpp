/*
 * Prepares the world that the item tests share and makes the rooms they play in. The constructor
 * sets up pooled sounds, a game manager limited to one level, and the player. A test then
 * describes a room to RoomTemplate, which writes it as a map file and loads it back, and passes
 * the result to MakeRoom, which builds the room and keeps it in a list for the rest of the test.
 */
#include "ItemFixtures.h"

#include "audio/SoundEffect.h"
#include "audio/SoundEffectManager.h"
#include "audio/SoundEffectSO.h"
#include "core/PoolManager.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/RoomTemplateSO.h"
#include "flow/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "rooms/InstantiatedRoom.h"
#include "rooms/StandaloneRoom.h"
#include "support/TiledMapWriter.h"

namespace mh::test {

namespace {
// Gids of the dungeon tileset (local id + 1).
constexpr uint32_t kFloorGid = 1;
constexpr uint32_t kWallGid = 21;
constexpr uint32_t kCollisionGid = 77;
}  // namespace

ItemTest::ItemTest() {
    world.time().fixedDeltaTime = kFrame;
    level = Assets::Load<DungeonLevelSO>("data/dungeon/levels/Level1.json");
    EXPECT_NE(level, nullptr);
    Entity* managers = world.CreateEntity("Managers");
    auto* pool = managers->AddComponent<PoolManager>();
    pool->poolArray.push_back({8, Assets::Load<Prefab>("templates/sounds/SoundEffect.json"), "SoundEffect"});
    managers->AddComponent<SoundEffectManager>();
    gameManager = world.CreateEntity("GameManager")->AddComponent<GameManager>();
    gameManager->dungeonLevelList = {level};
    player = gameManager->GetPlayer();
    EXPECT_NE(player, nullptr);
    // The managers' first frame: no builder, so no level is built.
    Frame();
}

// Makes a walled rectangle with one-cell gaps in the middle of the west and east sides. A height
// of 9 puts them in row 4. The path and the guid both come from the name, so each room needs a
// name of its own.
const RoomTemplateSO* ItemTest::RoomTemplate(const std::string& name, int width, int height,
                                             std::vector<std::pair<Vector2Int, std::string>> props,
                                             std::vector<Vector2Int> spawns) {
    TiledMap map;
    map.width = width;
    map.height = height;
    const int middle = height / 2;
    auto isDoorway = [&](int x, int y) { return y == middle && (x == 0 || x == width - 1); };
    // Wall cells get a front and a collision tile but no ground; all other cells, doorways
    // included, get ground only. Layers with any other tag stay empty.
    map.gid = [=](const std::string& tag, int x, int y) -> uint32_t {
        bool wall = (x == 0 || y == 0 || x == width - 1 || y == height - 1) && !isDoorway(x, y);
        if (tag == "groundTilemap") return wall ? 0 : kFloorGid;
        if (tag == "frontTilemap") return wall ? kWallGid : 0;
        if (tag == "collisionTilemap") return wall ? kCollisionGid : 0;
        return 0;
    };
    map.doorways = {{{0, middle}, "west", {0, middle + 2}, 1, 5, ""},
                    {{width - 1, middle}, "east", {width - 1, middle + 2}, 1, 5, ""}};
    map.spawns = std::move(spawns);
    map.props = std::move(props);
    map.properties = {{"guid", "guid-items-" + name},
                      {"roomNodeType", "data/dungeon/types/SmallRoom.json"},
                      {"prefab", "templates/rooms/Room.json"}};
    std::string path = "rooms/" + name + ".tmj";
    WriteAsset(path, TiledMapJson(map));
    return Assets::Load<RoomTemplateSO>(path);
}

StandaloneRoom& ItemTest::MakeRoom(const RoomTemplateSO& roomTemplate) {
    // The list holds pointers, so a returned reference stays valid when later rooms make the list
    // grow.
    rooms.push_back(StandaloneRoom::Create(world, roomTemplate, true));
    EXPECT_NE(rooms.back(), nullptr);
    return *rooms.back();
}

// Sounds are matched by their clip, so two effects sharing a clip count as the same. A null sound
// gives zero.
int ItemTest::Playing(const SoundEffectSO* sound) const {
    int n = 0;
    for (SoundEffect* s : world.FindObjectsOfType<SoundEffect>())
        if (s->audioSource && s->audioSource->isPlaying() && sound &&
            s->audioSource->clip == sound->soundEffectClip)
            ++n;
    return n;
}

}  // namespace mh::test
