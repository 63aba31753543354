#pragma once
// How a kind of mover moves: its walking speed range and, for the player, its roll. The player's control
// and each enemy's movement AI reference one.

#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

struct MovementDetailsSO : DataAsset {
    // Units per second.
    float minMoveSpeed = 8;
    float maxMoveSpeed = 8;
    // Read only by the player's control.
    float rollSpeed = 0;
    float rollDistance = 0;
    // Seconds before another roll may start, counted from the end of a roll.
    float rollCooldownTime = 0;

    void Fields(FieldVisitor& v);

    // The walking speed of one mover, drawn once when the mover is created: min when the range is a
    // single value (no random draw), otherwise a draw from min to max, both included.
    float GetMoveSpeed() const;
};

}  // namespace mh
