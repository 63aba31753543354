#pragma once
// The six classes of an aim angle (see HelperUtilities::GetAimDirection). Aim and fire requests carry one,
// and the animators pick their aim parameter from it.

#include <span>

#include "platform/runtime/FieldVisitor.h"

namespace mh {

enum class AimDirection { Up = 0, UpRight = 1, UpLeft = 2, Right = 3, Left = 4, Down = 5 };

inline std::span<const EnumName<AimDirection>> EnumNames(AimDirection*) {
    static const EnumName<AimDirection> names[] = {
        {AimDirection::Up, "Up"},       {AimDirection::UpRight, "UpRight"}, {AimDirection::UpLeft, "UpLeft"},
        {AimDirection::Right, "Right"}, {AimDirection::Left, "Left"},       {AimDirection::Down, "Down"},
    };
    return names;
}

}  // namespace mh
