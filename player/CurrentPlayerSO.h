#pragma once
// The user's choice, carried from the menus into the game: the character and the typed name. The one
// data asset the game writes while it runs (the character selection screen does); the game scene reads it
// when it starts. Until a choice is made it names the first character and an empty name.

#include <string>

#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"
#include "player/PlayerDetailsSO.h"

namespace mh {

struct CurrentPlayerSO : DataAsset {
    const PlayerDetailsSO* playerDetails = nullptr;
    // May be empty.
    std::string playerName;

    void Fields(FieldVisitor& v) {
        v("playerDetails", playerDetails);
        v("playerName", playerName);
    }
};

}  // namespace mh
