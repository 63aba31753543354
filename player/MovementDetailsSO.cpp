/*
 * Loads and checks the movement numbers and hands out a walking speed. Fields rejects a reversed
 * speed range while visiting the data, whereas Problems returns readable findings about the roll
 * and changes nothing.
 */
#include "player/MovementDetailsSO.h"

#include <cstdio>

#include "platform/runtime/Random.h"

namespace mh {

void MovementDetailsSO::Fields(FieldVisitor& v) {
    v("minMoveSpeed", minMoveSpeed);
    v("maxMoveSpeed", maxMoveSpeed);
    v("rollSpeed", rollSpeed);
    v("rollDistance", rollDistance);
    v("rollCooldownTime", rollCooldownTime);
    // Compared after both fields have been visited, so the check sees the values just loaded.
    if (minMoveSpeed > maxMoveSpeed) v.ReportError("minMoveSpeed", "must not be above maxMoveSpeed");
}

std::vector<std::string> MovementDetailsSO::Problems(float fixedStep) const {
    std::vector<std::string> problems;
    float step = rollSpeed * fixedStep;
    // At a fixedStep of 0.02 the limit is 0.4 / 0.02 = 20, so a rollSpeed of 25 moves 0.5 a step
    // and is reported.
    if (step > 2 * kRollArrivalDistance) {
        char line[200];
        std::snprintf(
            line, sizeof line,
            "rollSpeed %g moves %.2f units a physics step, more than twice the roll's arrival distance "
            "of %.1f: at most %g",
            double(rollSpeed), double(step), double(kRollArrivalDistance),
            double(2 * kRollArrivalDistance / fixedStep));
        problems.push_back(line);
    }
    if (rollDistance > 0 && rollSpeed <= 0)
        problems.push_back("rollDistance is set but rollSpeed is not: a roll never moves");
    return problems;
}

float MovementDetailsSO::GetMoveSpeed() const {
    // Returning early leaves the AI random stream untouched, so its later draws do not shift.
    if (minMoveSpeed == maxMoveSpeed) return minMoveSpeed;
    return Random::Range(RandomStream::AI, minMoveSpeed, maxMoveSpeed);
}

}  // namespace mh
