#include "player/MovementDetailsSO.h"

#include "platform/runtime/Random.h"

namespace mh {

void MovementDetailsSO::Fields(FieldVisitor& v) {
    v("minMoveSpeed", minMoveSpeed);
    v("maxMoveSpeed", maxMoveSpeed);
    v("rollSpeed", rollSpeed);
    v("rollDistance", rollDistance);
    v("rollCooldownTime", rollCooldownTime);
    if (minMoveSpeed > maxMoveSpeed) v.ReportError("minMoveSpeed", "must not be above maxMoveSpeed");
}

float MovementDetailsSO::GetMoveSpeed() const {
    if (minMoveSpeed == maxMoveSpeed) return minMoveSpeed;
    return Random::Range(RandomStream::AI, minMoveSpeed, maxMoveSpeed);
}

}  // namespace mh
