#pragma once
// A developer tool: T spawns an enemy picked from the current room template's enemy table for the level
// being played, at the room's spawn cell nearest the pointer, initialised as the spawner initialises its
// enemies (spawn numbers count this tool's own spawns from 1). A room change destroys what it spawned.
// Nothing happens before the first room change, in a room whose table has no enemy for the level, or in
// a room without spawn cells. Active only with DebugTools::enabled (`murkhold --debug-tools`).

#include <memory>
#include <span>
#include <vector>

#include "dungeon/SpawnableObjectsByLevel.h"
#include "enemies/RandomSpawnableObject.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace mh {

class Entity;
struct EnemyDetailsSO;
struct Room;
struct RoomChangedEventArgs;

class SpawnTest : public Component {
public:
    // The current room template's enemiesByLevelList.
    std::span<const SpawnableObjectsByLevel<EnemyDetailsSO>> testLevelSpawnList;
    std::unique_ptr<RandomSpawnableObject<EnemyDetailsSO>> randomEnemyHelperClass;
    // What it has spawned (entries stay; destroyed ones read as null).
    std::vector<Weak<Entity>> instantiatedEnemyList;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs);
    void SpawnEnemyNearPointer();

    Room* room_ = nullptr;
    int spawnNumber_ = 0;
};

}  // namespace mh
