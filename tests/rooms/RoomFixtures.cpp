#include "rooms/RoomFixtures.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "dungeon/RoomTemplateSO.h"
#include "platform/Assets.h"
#include "platform/Entity.h"
#include "platform/Physics2D.h"
#include "platform/Prefab.h"
#include "rooms/InstantiatedRoom.h"

namespace mh::test {

using nlohmann::json;

namespace {
json StringProperty(const std::string& name, const std::string& value) {
    return {{"name", name}, {"type", "string"}, {"value", value}};
}
json IntProperty(const std::string& name, int value) {
    return {{"name", name}, {"type", "int"}, {"value", value}};
}
}  // namespace

std::string MapJson(const MapPlan& plan) {
    const int w = plan.width, h = plan.height;
    json layers = json::array();
    int id = 1;
    for (const char* tag : {"groundTilemap", "decoration1Tilemap", "decoration2Tilemap", "frontTilemap",
                            "collisionTilemap", "minimapTilemap"}) {
        if (std::find(plan.omitLayers.begin(), plan.omitLayers.end(), tag) != plan.omitLayers.end()) continue;
        json data = json::array();
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x)
                data.push_back(plan.gid ? plan.gid(tag, x, h - 1 - row) : 0u);
        layers.push_back({{"type", "tilelayer"},
                          {"id", id++},
                          {"name", tag},
                          {"width", w},
                          {"height", h},
                          {"x", 0},
                          {"y", 0},
                          {"opacity", 1},
                          {"visible", true},
                          {"data", data},
                          {"properties", json::array({StringProperty("tag", tag)})}});
    }
    json objects = json::array();
    int objectId = 1;
    for (const MapDoorway& d : plan.doorways)
        objects.push_back(
            {{"id", objectId++},
             {"type", "doorway"},
             {"x", d.cell.x * 16},
             {"y", (h - 1 - d.cell.y) * 16},
             {"width", 16},
             {"height", 16},
             {"properties",
              json::array({StringProperty("orientation", d.orientation),
                           StringProperty("doorPrefab", d.doorPrefab), IntProperty("copyX", d.copyStart.x),
                           IntProperty("copyY", d.copyStart.y), IntProperty("copyWidth", d.copyWidth),
                           IntProperty("copyHeight", d.copyHeight)})}});
    for (Vector2Int s : plan.spawns)
        objects.push_back({{"id", objectId++},
                           {"type", "spawn"},
                           {"x", s.x * 16},
                           {"y", (h - 1 - s.y) * 16},
                           {"width", 16},
                           {"height", 16}});
    layers.push_back({{"type", "objectgroup"}, {"id", id++}, {"name", "objects"}, {"objects", objects}});
    json map = {{"type", "map"},
                {"orientation", "orthogonal"},
                {"renderorder", "right-down"},
                {"infinite", false},
                {"tilewidth", 16},
                {"tileheight", 16},
                {"width", w},
                {"height", h},
                {"tilesets", json::array({{{"firstgid", 1}, {"source", "../tilesets/dungeon.tsj"}}})},
                {"layers", layers},
                {"properties",
                 json::array({StringProperty(
                                  "guid", "guid-" + std::to_string(w) + "x" + std::to_string(h) + plan.type),
                              StringProperty("roomNodeType", "data/dungeon/types/" + plan.type + ".json"),
                              StringProperty("prefab", plan.prefab)})}};
    return map.dump(1);
}

RoomTest::~RoomTest() {
    // The rooms go before the world's entities: nothing may read them while the entities unwind.
    for (auto& room : rooms_)
        if (InstantiatedRoom* r = room->instantiatedRoom.Get()) r->room = nullptr;
}

const RoomTemplateSO* RoomTest::Template(const std::string& name, const MapPlan& plan) {
    std::string path = "rooms/" + name + ".tmj";
    WriteAsset(path, MapJson(plan));
    return Assets::Load<RoomTemplateSO>(path);
}

Room& RoomTest::PlaceRoom(const RoomTemplateSO& roomTemplate, Vector2Int lowerBounds,
                          std::vector<bool> connected, Entity* parent) {
    auto owned = std::make_unique<Room>();
    Room& room = *owned;
    rooms_.push_back(std::move(owned));
    room.id = roomTemplate.name + std::to_string(rooms_.size());
    room.templateID = roomTemplate.guid;
    room.prefab = roomTemplate.prefab;
    room.roomNodeType = roomTemplate.roomNodeType;
    room.roomTemplate = &roomTemplate;
    room.templateLowerBounds = roomTemplate.lowerBounds;
    room.templateUpperBounds = roomTemplate.upperBounds;
    room.lowerBounds = lowerBounds;
    room.upperBounds = lowerBounds + roomTemplate.upperBounds - roomTemplate.lowerBounds;
    room.spawnPositionArray = roomTemplate.spawnPositionArray;
    room.doorWayList = roomTemplate.doorwayList;
    for (size_t i = 0; i < room.doorWayList.size() && i < connected.size(); ++i)
        room.doorWayList[i].isConnected = connected[i];
    Vector3 position(float(room.lowerBounds.x - room.templateLowerBounds.x),
                     float(room.lowerBounds.y - room.templateLowerBounds.y), 0.f);
    Entity* roomEntity = world.Instantiate(*room.prefab, position, 0.f, parent);
    auto* instantiatedRoom = roomEntity->GetComponentInChildren<InstantiatedRoom>(true);
    instantiatedRoom->room = &room;
    instantiatedRoom->Initialise(*roomEntity);
    room.instantiatedRoom = instantiatedRoom;
    return room;
}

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
