/*
 * Plans a walk out of the current room through its first connected doorway that has a door prefab,
 * and steers along it. The route holds a point on each side of the door; a caller steers to the
 * inner one until the stick reads zero, then to the outer one.
 */
#include "support/DoorRoute.h"

#include <algorithm>

#include "dungeon/Room.h"
#include "flow/GameManager.h"
#include "platform/runtime/Entity.h"
#include "rooms/Door.h"
#include "rooms/InstantiatedRoom.h"

namespace mh::test {

namespace {
// Where a room puts the door of a doorway, from the doorway's cell.
Vector2 DoorOffset(Orientation o) {
    switch (o) {
        case Orientation::north:
            return {0.5f, 1};
        case Orientation::east:
            return {1, 1.25f};
        case Orientation::south:
            return {0.5f, 0};
        case Orientation::west:
            return {0, 1.25f};
        case Orientation::none:
            break;
    }
    return {};
}
}  // namespace

std::optional<DoorRoute> RouteOutOfCurrentRoom(GameManager& gameManager) {
    Room* room = gameManager.GetCurrentRoom();
    if (!room || !room->instantiatedRoom.Get()) return std::nullopt;
    DoorRoute route;
    route.room = room;
    for (const Doorway& d : room->doorWayList)
        if (d.isConnected && d.doorPrefab) {
            // Points into the room's own list, so the route must not outlive it.
            route.doorway = &d;
            break;
        }
    if (!route.doorway) return std::nullopt;
    // Moves template cells to the placed room: template bound (2,3) placed at (12,3) adds (10,0).
    Vector2Int offset = room->lowerBounds - room->templateLowerBounds;
    Vector2 doorAt = (route.doorway->position + offset).ToVector2() + DoorOffset(route.doorway->orientation);
    // Doors are matched by position alone, so DoorOffset must agree with where they really stand,
    // or no route results.
    for (Door* d : room->instantiatedRoom.Get()->entity().GetComponentsInChildren<Door>())
        if (Vector2::Distance(d->transform().position().xy(), doorAt) < 0.01f) route.door = d;
    if (!route.door) return std::nullopt;
    route.outward = OutwardStep(route.doorway->orientation).ToVector2();
    Vector2 lane = doorAt + Vector2{0, kPlayerFeet};
    route.inside = lane - route.outward * 5;
    route.beyond = lane + route.outward * 6;
    return route;
}

Vector2 SteerTowards(Vector2 from, Vector2 target) {
    Vector2 d = target - from;
    // Zero means arrived.
    if (d.Magnitude() < 0.2f) return {};
    // Full push from 0.5 away, easing off closer in: 0.3 away gives 0.6.
    return d.Normalized() * std::min(1.f, d.Magnitude() / 0.5f);
}

}  // namespace mh::test
