/*
 * Turns a template into a room record, instantiates its prefab at the origin and initialises the
 * InstantiatedRoom found there. The record, the entity and the component point at one another, and
 * the StandaloneRoom owns the record and takes the entity down with it. Each failure logs a line
 * and returns null, leaving no entity behind.
 */
#include "rooms/StandaloneRoom.h"

#include "dungeon/RoomTemplateSO.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

std::unique_ptr<StandaloneRoom> StandaloneRoom::Create(World& world, const RoomTemplateSO& roomTemplate,
                                                       bool connectEveryDoorway) {
    if (!roomTemplate.prefab) {
        Log::Info("Room template " + roomTemplate.path + " has no prefab");
        return nullptr;
    }
    std::unique_ptr<StandaloneRoom> standalone(new StandaloneRoom());
    // The record lives inside the heap object, so the pointers to it taken below stay valid when
    // the unique_ptr is moved to the caller.
    Room& room = standalone->room;
    room.id = roomTemplate.name;
    room.templateID = roomTemplate.guid;
    room.prefab = roomTemplate.prefab;
    room.roomNodeType = roomTemplate.roomNodeType;
    room.battleMusic = roomTemplate.battleMusic;
    room.ambientMusic = roomTemplate.ambientMusic;
    room.roomTemplate = &roomTemplate;
    // Equal room and template bounds make the offset between them zero, which matches the entity
    // standing at the origin.
    room.lowerBounds = room.templateLowerBounds = roomTemplate.lowerBounds;
    room.upperBounds = room.templateUpperBounds = roomTemplate.upperBounds;
    room.spawnPositionArray = roomTemplate.spawnPositionArray;
    room.enemiesByLevelList = roomTemplate.enemiesByLevelList;
    room.roomLevelEnemySpawnParametersList = roomTemplate.roomEnemySpawnParametersList;
    room.doorWayList = roomTemplate.doorwayList;
    for (Doorway& doorway : room.doorWayList)
        doorway.isConnected = doorway.isUnavailable = connectEveryDoorway;

    standalone->roomEntity = world.Instantiate(*roomTemplate.prefab, Vector3{0, 0, 0}, 0.f);
    if (!standalone->roomEntity) {
        Log::Info("Room template " + roomTemplate.path + ": its prefab " + roomTemplate.prefab->path() +
                  " could not be made");
        return nullptr;
    }
    standalone->instantiatedRoom = standalone->roomEntity->GetComponentInChildren<InstantiatedRoom>(true);
    if (!standalone->instantiatedRoom) {
        Log::Info("Room template " + roomTemplate.path + ": its prefab " + roomTemplate.prefab->path() +
                  " has no InstantiatedRoom");
        world.Destroy(standalone->roomEntity);
        // Cleared because the destructor runs on the return below and would otherwise destroy the
        // entity a second time.
        standalone->roomEntity = nullptr;
        return nullptr;
    }
    // Initialise reads the record through this pointer, so it must be set first.
    standalone->instantiatedRoom->room = &room;
    standalone->instantiatedRoom->Initialise(*standalone->roomEntity);
    room.instantiatedRoom = standalone->instantiatedRoom;
    // What the room does before its first frame.
    standalone->instantiatedRoom->UpdateMoveableObstacles();
    return standalone;
}

StandaloneRoom::~StandaloneRoom() {
    // The record dies with this object, so the component must not keep pointing at it. The weak
    // reference yields null if the component has already gone.
    if (InstantiatedRoom* r = room.instantiatedRoom.Get()) r->room = nullptr;
    if (roomEntity) roomEntity->world().Destroy(roomEntity);
}

}  // namespace mh
