#pragma once
// Small room templates written as Tiled maps over the real tileset, and rooms placed from them the way the
// dungeon builder places them (a Room record, the object template instantiated at the room's offset,
// Initialise).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dungeon/Room.h"
#include "platform/runtime/Math.h"
#include "support/TestWorld.h"

namespace mh {
class Entity;
class InstantiatedRoom;
struct RoomTemplateSO;
}  // namespace mh

namespace mh::test {

// Gids of the dungeon tileset (local id + 1).
inline constexpr uint32_t kFloorGid = 1;          // floor_a
inline constexpr uint32_t kWallGid = 21;          // wall_top_n
inline constexpr uint32_t kCollisionGid = 77;     // collision
inline constexpr uint32_t kUnwalkableGid = 78;    // enemy_unwalkable
inline constexpr uint32_t kPreferredGid = 79;     // preferred_path
inline constexpr uint32_t kMinimapFloorGid = 80;  // minimap_floor

struct MapDoorway {
    Vector2Int cell;
    std::string orientation;
    Vector2Int copyStart;
    int copyWidth = 0;
    int copyHeight = 0;
    std::string doorPrefab;
};

struct MapPlan {
    int width = 8;
    int height = 8;
    std::string type = "SmallRoom";  // node type name
    std::string prefab = "templates/rooms/Room.json";
    // Gid per template cell (y up), by layer tag; a tag left out gets an empty layer, and a tag listed in
    // omitLayers is not written at all.
    std::function<uint32_t(const std::string& tag, int x, int y)> gid;
    std::vector<std::string> omitLayers;
    std::vector<MapDoorway> doorways;
    std::vector<Vector2Int> spawns;
};

// The .tmj text of the map.
std::string MapJson(const MapPlan& plan);

class RoomTest : public WorldTest {
protected:
    ~RoomTest() override;

    // Writes rooms/<name>.tmj and loads it (null when it does not load).
    const RoomTemplateSO* Template(const std::string& name, const MapPlan& plan);
    // A room record from the template with its lower-left corner at lowerBounds (dungeon cells), its
    // doorways connected as listed (in order; missing entries stay unconnected), instantiated and
    // initialised under the builder entity when one is given.
    Room& PlaceRoom(const RoomTemplateSO& roomTemplate, Vector2Int lowerBounds = {0, 0},
                    std::vector<bool> connected = {}, Entity* parent = nullptr);
    InstantiatedRoom& Instantiated(Room& room);
    // A body that moves into triggers: a kinematic Rigidbody2D with a box of 0.8 cells, tagged.
    Entity* Mover(const std::string& tag, Vector3 position);

    std::vector<std::unique_ptr<Room>> rooms_;
};

}  // namespace mh::test
