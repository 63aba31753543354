#pragma once
// How a kind of mover moves: its walking speed range and, for the player, its roll. The player's control
// and each enemy's movement AI reference one.

#include <string>
#include <vector>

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

    // How close a roll must come to its target to have arrived.
    static constexpr float kRollArrivalDistance = 0.2f;
    // Authoring findings: a roll that moves more than twice the arrival distance in one physics step of
    // fixedStep seconds can jump over the whole arrival zone (the roll lands its last step on the target
    // anyway, but the data then says something it does not mean).
    std::vector<std::string> Problems(float fixedStep) const;
};

}  // namespace mh
