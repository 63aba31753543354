/*
 * Defines the game-wide channels and the functions that raise them. Each function asks its channel
 * for subscribers with Read and goes on only if there are some, so an event with no listener costs
 * no argument struct. The struct is a local passed by const reference: a subscriber that needs the
 * values later must copy them, not keep the reference.
 */
#include "core/StaticEventHandler.h"

namespace mh {

// Constant-initialised, so a subscriber created during another file's static initialisation still finds
// working channels.
constinit Event<const RoomChangedEventArgs&> StaticEventHandler::OnRoomChanged;
constinit Event<const RoomEnemiesDefeatedArgs&> StaticEventHandler::OnRoomEnemiesDefeated;
constinit Event<const PointsScoredArgs&> StaticEventHandler::OnPointsScored;
constinit Event<const ScoreChangedArgs&> StaticEventHandler::OnScoreChanged;
constinit Event<const MultiplierArgs&> StaticEventHandler::OnMultiplier;

// The pointer goes out exactly as given, null included: there is no check here, so callers and
// subscribers must agree on what they accept.
void StaticEventHandler::CallRoomChangedEvent(Room* room) {
    if (auto subscribers = OnRoomChanged.Read()) {
        const RoomChangedEventArgs args{.room = room};
        subscribers.Call(args);
    }
}

void StaticEventHandler::CallRoomEnemiesDefeatedEvent(Room* room) {
    if (auto subscribers = OnRoomEnemiesDefeated.Read()) {
        const RoomEnemiesDefeatedArgs args{.room = room};
        subscribers.Call(args);
    }
}

void StaticEventHandler::CallPointsScoredEvent(int points) {
    if (auto subscribers = OnPointsScored.Read()) {
        const PointsScoredArgs args{.points = points};
        subscribers.Call(args);
    }
}

void StaticEventHandler::CallScoreChangedEvent(int64_t score, int multiplier) {
    if (auto subscribers = OnScoreChanged.Read()) {
        const ScoreChangedArgs args{.score = score, .multiplier = multiplier};
        subscribers.Call(args);
    }
}

void StaticEventHandler::CallMultiplierEvent(bool multiplier) {
    if (auto subscribers = OnMultiplier.Read()) {
        const MultiplierArgs args{.multiplier = multiplier};
        subscribers.Call(args);
    }
}

}  // namespace mh
