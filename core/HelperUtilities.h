#pragma once
// Stateless helpers every part leans on: pointer and camera conversions, angles and aim classes, volume
// levels in decibels, and the authoring checks that data assets and components run over their own fields.
//
// The checks log one information line per finding and return true when they found any. The owner is
// given by name (an entity's name(), an asset's path), because data assets have no name of their own.

#include <cstddef>
#include <ranges>
#include <span>
#include <string_view>
#include <type_traits>

#include "core/AimDirection.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace mh {

class Grid;

namespace detail {
// "<field><middle><owner>", as an information line.
void LogValidationFinding(std::string_view field, std::string_view middle, std::string_view owner);

// Whether a referenced value counts as missing: null, or an engine object already asked to be destroyed.
template <class T>
bool IsAbsentReference(const T& value) {
    if constexpr (std::is_pointer_v<T>) {
        if (value == nullptr) return true;
        if constexpr (std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>)
            return value->IsDestroyRequested();
        return false;
    } else if constexpr (requires { value == nullptr; }) {
        return value == nullptr;  // Weak<T> reads null once its target is destroyed; smart pointers
    } else {
        return false;  // plain values are always present
    }
}
}  // namespace detail

class HelperUtilities {
public:
    HelperUtilities() = delete;

    // The scene's main camera, found on the first pointer conversion. Held weakly: when a scene load
    // destroys it, the next conversion finds the new scene's camera instead of using a dead one.
    static Weak<Camera> mainCamera;

    // The pointer in the world (z = 0), clamped to the screen first so a pointer outside the window maps
    // to the nearest edge. Without a main camera the result is the origin.
    static Vector3 GetMouseWorldPosition();

    // The world cells under the camera's lower-left and upper-right viewport corners, truncated toward 0.
    static void CameraWorldPositionBounds(Vector2Int& cameraWorldPositionLowerBounds,
                                          Vector2Int& cameraWorldPositionUpperBounds, const Camera& camera);

    // Degrees in −180 … 180, counter-clockwise from +x.
    static float GetAngleFromVector(Vector3 vector);
    static Vector3 GetDirectionVectorFromAngle(float angle);
    static AimDirection GetAimDirection(float angleDegrees);

    // A volume level (0 … 20) in decibels: 20 is 0 dB. Level 0 gives minus infinity, so the audio managers
    // use −80 dB for it instead.
    static float LinearToDecibels(int linear);

    // The room's spawn cell (its origin corner in the world, through the room's grid) nearest to the
    // position; ties keep the earlier cell. The caller passes the pieces of the room it means (the
    // current room's instantiated grid and its template's spawn cells), so this stays below the rooms.
    // (10000, 10000, 0) without a grid or without spawn cells.
    static Vector3 GetSpawnPositionNearestToPlayer(Vector3 playerPosition, const Grid* roomGrid,
                                                   std::span<const Vector2Int> spawnPositionArray);

    // --- Authoring checks -------------------------------------------------------------------------------
    static bool ValidateCheckEmptyString(std::string_view thisObject, std::string_view fieldName,
                                         std::string_view stringToCheck);
    // A null C string is an absent string, which is not an empty one.
    static bool ValidateCheckEmptyString(std::string_view thisObject, std::string_view fieldName,
                                         const char* stringToCheck);

    // Absent means null, or (for entities and components) asked to be destroyed.
    template <class T>
    static bool ValidateCheckNullValue(std::string_view thisObject, std::string_view fieldName,
                                       const T* objectToCheck) {
        if (!detail::IsAbsentReference(objectToCheck)) return false;
        detail::LogValidationFinding(fieldName, " is null and must contain a value in object ", thisObject);
        return true;
    }
    template <class T>
    static bool ValidateCheckNullValue(std::string_view thisObject, std::string_view fieldName,
                                       const Weak<T>& objectToCheck) {
        return ValidateCheckNullValue(thisObject, fieldName, objectToCheck.Get());
    }
    static bool ValidateCheckNullValue(std::string_view thisObject, std::string_view fieldName,
                                       std::nullptr_t) {
        return ValidateCheckNullValue(thisObject, fieldName, static_cast<const void*>(nullptr));
    }

    // A null collection pointer is an absent collection. Elements are absent as for ValidateCheckNullValue;
    // every element is visited, so each absent one gets its own line.
    template <class Collection>
    requires std::ranges::range<const Collection>
    static bool ValidateCheckEnumerableValues(std::string_view thisObject, std::string_view fieldName,
                                              const Collection* enumerableObjectToCheck) {
        if (enumerableObjectToCheck == nullptr) {
            detail::LogValidationFinding(fieldName, " is null in object ", thisObject);
            return true;
        }
        bool error = false;
        size_t count = 0;
        for (const auto& item : *enumerableObjectToCheck) {
            if (detail::IsAbsentReference(item)) {
                detail::LogValidationFinding(fieldName, " has null values in object ", thisObject);
                error = true;
            } else {
                ++count;
            }
        }
        if (count == 0) {
            detail::LogValidationFinding(fieldName, " has no values in object ", thisObject);
            error = true;
        }
        return error;
    }
    template <class Collection>
    requires std::ranges::range<const Collection>
    static bool ValidateCheckEnumerableValues(std::string_view thisObject, std::string_view fieldName,
                                              const Collection& enumerableObjectToCheck) {
        return ValidateCheckEnumerableValues(thisObject, fieldName, &enumerableObjectToCheck);
    }

    static bool ValidateCheckPositiveValue(std::string_view thisObject, std::string_view fieldName,
                                           int valueToCheck, bool isZeroAllowed);
    static bool ValidateCheckPositiveValue(std::string_view thisObject, std::string_view fieldName,
                                           float valueToCheck, bool isZeroAllowed);

    // Minimum ≤ maximum, and then each of the two checked as a positive value on its own.
    static bool ValidateCheckPositiveRange(std::string_view thisObject, std::string_view fieldNameMinimum,
                                           int valueToCheckMinimum, std::string_view fieldNameMaximum,
                                           int valueToCheckMaximum, bool isZeroAllowed);
    static bool ValidateCheckPositiveRange(std::string_view thisObject, std::string_view fieldNameMinimum,
                                           float valueToCheckMinimum, std::string_view fieldNameMaximum,
                                           float valueToCheckMaximum, bool isZeroAllowed);
};

}  // namespace mh
