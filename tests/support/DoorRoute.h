#pragma once
// The way out of the entrance for whole-game runs: the first connected doorway of the current room that
// has a door, the door the room put there, and points to walk through it (well inside the room in the
// doorway's lane, and well past it), for the player's body at its feet.

#include <optional>

#include "platform/runtime/Math.h"

namespace mh {

class Door;
class GameManager;
struct Doorway;
struct Room;

namespace test {

// The player's body is a circle at its feet, this far below the entity's position.
inline constexpr float kPlayerFeet = 0.45f;

struct DoorRoute {
    Room* room = nullptr;
    const Doorway* doorway = nullptr;
    Door* door = nullptr;
    Vector2 outward;  // out of the room through the doorway
    Vector2 inside;   // in the doorway's lane, 5 cells inside the room
    Vector2 beyond;   // in the lane, 6 cells past the doorway
};

std::optional<DoorRoute> RouteOutOfCurrentRoom(GameManager& gameManager);

// The movement stick that takes a body at `from` towards `target`, slowing for the last half cell; zero
// once within 0.2 of it.
Vector2 SteerTowards(Vector2 from, Vector2 target);

}  // namespace test
}  // namespace mh
