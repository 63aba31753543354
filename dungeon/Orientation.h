#pragma once
// The wall a doorway opens in.

#include <span>

#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"

namespace mh {

enum class Orientation { north = 0, east = 1, south = 2, west = 3, none = 4 };

inline std::span<const EnumName<Orientation>> EnumNames(Orientation*) {
    static const EnumName<Orientation> names[] = {{Orientation::north, "north"},
                                                  {Orientation::east, "east"},
                                                  {Orientation::south, "south"},
                                                  {Orientation::west, "west"},
                                                  {Orientation::none, "none"}};
    return names;
}

// The wall that faces this one across a join: east ↔ west, north ↔ south; none faces nothing (none).
constexpr Orientation OppositeOrientation(Orientation o) {
    switch (o) {
        case Orientation::north:
            return Orientation::south;
        case Orientation::south:
            return Orientation::north;
        case Orientation::east:
            return Orientation::west;
        case Orientation::west:
            return Orientation::east;
        case Orientation::none:
            break;
    }
    return Orientation::none;
}

// One cell outward through a wall of this orientation (none stays put).
constexpr Vector2Int OutwardStep(Orientation o) {
    switch (o) {
        case Orientation::north:
            return {0, 1};
        case Orientation::south:
            return {0, -1};
        case Orientation::east:
            return {1, 0};
        case Orientation::west:
            return {-1, 0};
        case Orientation::none:
            break;
    }
    return {0, 0};
}

}  // namespace mh
