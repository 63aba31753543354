#pragma once
// The game-wide channels about rooms and scoring. Anyone may raise them; subscribers subscribe when enabled
// and unsubscribe when disabled, so a destroyed subscriber has always left the lists first.

#include <cstdint>

#include "core/Event.h"

namespace mh {

struct Room;

struct RoomChangedEventArgs {
    Room* room = nullptr;  // the room the player is now in
};

struct RoomEnemiesDefeatedArgs {
    Room* room = nullptr;  // the room whose enemies were all destroyed
};

struct PointsScoredArgs {
    int points = 0;  // before the multiplier
};

struct ScoreChangedArgs {
    int64_t score = 0;
    int multiplier = 1;
};

struct MultiplierArgs {
    bool multiplier = false;  // true: raise the multiplier by one; false: lower it by one
};

class StaticEventHandler {
public:
    StaticEventHandler() = delete;

    static Event<const RoomChangedEventArgs&> OnRoomChanged;
    static void CallRoomChangedEvent(Room* room);

    static Event<const RoomEnemiesDefeatedArgs&> OnRoomEnemiesDefeated;
    static void CallRoomEnemiesDefeatedEvent(Room* room);

    static Event<const PointsScoredArgs&> OnPointsScored;
    static void CallPointsScoredEvent(int points);

    static Event<const ScoreChangedArgs&> OnScoreChanged;
    static void CallScoreChangedEvent(int64_t score, int multiplier);

    static Event<const MultiplierArgs&> OnMultiplier;
    static void CallMultiplierEvent(bool multiplier);
};

}  // namespace mh
