/*
 * Turns a short map plan into a Tiled map file, loads it back as a room template and places rooms
 * from it in the test world. PlaceRoom copies the template's data into a Room record, instantiates
 * the prefab and links the two in both directions. The fixture owns the records while the world
 * owns the entities, so the destructor has to cut the link.
 */
#include "rooms/RoomFixtures.h"

#include <algorithm>

#include "dungeon/RoomTemplateSO.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "rooms/InstantiatedRoom.h"
#include "support/TiledMapWriter.h"

namespace mh::test {

std::string MapJson(const MapPlan& plan) {
    TiledMap map;
    map.width = plan.width;
    map.height = plan.height;
    map.gid = plan.gid;
    map.omitLayers = plan.omitLayers;
    for (const MapDoorway& d : plan.doorways)
        map.doorways.push_back({d.cell, d.orientation, d.copyStart, d.copyWidth, d.copyHeight, d.doorPrefab});
    map.spawns = plan.spawns;
    map.properties = {
        {"guid", "guid-" + std::to_string(plan.width) + "x" + std::to_string(plan.height) + plan.type},
        {"roomNodeType", "data/dungeon/types/" + plan.type + ".json"},
        {"prefab", plan.prefab}};
    return TiledMapJson(map);
}

// Members of this class are destroyed before the base that holds the world, so the components
// outlive their records. A record whose instance is already gone yields null and is skipped.
RoomTest::~RoomTest() {
    // The rooms go before the world's entities: nothing may read them while the entities unwind.
    for (auto& room : rooms_)
        if (InstantiatedRoom* r = room->instantiatedRoom.Get()) r->room = nullptr;
}

// The name decides the file, so a second plan under the same name writes to the same path.
const RoomTemplateSO* RoomTest::Template(const std::string& name, const MapPlan& plan) {
    std::string path = "rooms/" + name + ".tmj";
    WriteAsset(path, MapJson(plan));
    return Assets::Load<RoomTemplateSO>(path);
}

Room& RoomTest::PlaceRoom(const RoomTemplateSO& roomTemplate, Vector2Int lowerBounds,
                          std::vector<bool> connected, Entity* parent) {
    auto owned = std::make_unique<Room>();
    Room& room = *owned;
    // Moving the pointer does not move the record, so the reference taken above stays valid even
    // when the vector grows.
    rooms_.push_back(std::move(owned));
    room.id = roomTemplate.name + std::to_string(rooms_.size());
    room.templateID = roomTemplate.guid;
    room.prefab = roomTemplate.prefab;
    room.roomNodeType = roomTemplate.roomNodeType;
    room.roomTemplate = &roomTemplate;
    room.templateLowerBounds = roomTemplate.lowerBounds;
    room.templateUpperBounds = roomTemplate.upperBounds;
    room.lowerBounds = lowerBounds;
    // Upper bounds are inclusive: a template 12 cells wide placed at x = -30 ends at -30 + 11 =
    // -19.
    room.upperBounds = lowerBounds + roomTemplate.upperBounds - roomTemplate.lowerBounds;
    room.spawnPositionArray = roomTemplate.spawnPositionArray;
    room.doorWayList = roomTemplate.doorwayList;
    // Stops at the shorter list: surplus flags are ignored, and doorways without a flag keep the
    // template's value.
    for (size_t i = 0; i < room.doorWayList.size() && i < connected.size(); ++i)
        room.doorWayList[i].isConnected = connected[i];
    // Tiles keep their template coordinates, so the entity is shifted by the difference between
    // the two lower corners.
    Vector3 position(float(room.lowerBounds.x - room.templateLowerBounds.x),
                     float(room.lowerBounds.y - room.templateLowerBounds.y), 0.f);
    Entity* roomEntity = world.Instantiate(*room.prefab, position, 0.f, parent);
    auto* instantiatedRoom = roomEntity->GetComponentInChildren<InstantiatedRoom>(true);
    // Must come before Initialise, which is handed only the entity and so needs the record to be
    // attached already.
    instantiatedRoom->room = &room;
    instantiatedRoom->Initialise(*roomEntity);
    room.instantiatedRoom = instantiatedRoom;
    return room;
}

// The room must have been placed and its instance still exist, as the pointer is dereferenced
// without a check.
InstantiatedRoom& RoomTest::Instantiated(Room& room) {
    return *room.instantiatedRoom.Get();
}

Entity* RoomTest::Mover(const std::string& tag, Vector3 position) {
    Entity* e = world.CreateEntity(tag + "Mover");
    e->SetTag(tag);
    e->transform().SetPosition(position);
    // Set up while inactive: a body takes its type when it joins the simulation.
    e->SetActive(false);
    e->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    e->AddComponent<BoxCollider2D>()->size = {0.8f, 0.8f};
    e->SetActive(true);
    return e;
}

}  // namespace mh::test
