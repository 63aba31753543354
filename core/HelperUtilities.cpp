/*
 * Converts between pointer, camera, angle and world values, chooses a spawn position, and reports
 * bad field values to the log. The pointer conversion keeps the main camera between calls in a
 * weak reference, the one piece of state held here; the other functions work from their arguments
 * alone. The value checks end in a shared logging function and return true for a finding. The int
 * and float overloads forward to templates private to this file, so both number types follow the
 * same rules.
 */
#include "core/HelperUtilities.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/input/Input.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"

namespace mh {

namespace detail {
// Reserving the summed length lets the appends run without regrowing the string. They copy by
// length, so the views need no terminating zero.
void LogValidationFinding(std::string_view field, std::string_view middle, std::string_view owner) {
    std::string line;
    line.reserve(field.size() + middle.size() + owner.size());
    line.append(field).append(middle).append(owner);
    Log::Info(line);
}
}  // namespace detail

Weak<Camera> HelperUtilities::mainCamera;

Vector3 HelperUtilities::GetMouseWorldPosition() {
    // While there is no main camera the reference stays empty, so the lookup is repeated on each
    // call until one turns up.
    if (!mainCamera) mainCamera = Camera::main();
    Camera* camera = mainCamera.Get();
    // The current world is fetched only past this test. A caller cannot tell this zero result from
    // a pointer that really is over the origin.
    if (!camera || !World::HasCurrent()) return {};

    const World& world = World::Current();
    Vector2 pointer = Input::mousePosition();
    // The upper limit is the width itself: on a screen 1920 wide, a pointer at 2000 becomes 1920
    // and one at −5 becomes 0. std::clamp requires low ≤ high, so the screen sizes must not be
    // negative.
    pointer.x = std::clamp(pointer.x, 0.f, float(world.screenWidth));
    pointer.y = std::clamp(pointer.y, 0.f, float(world.screenHeight));

    Vector3 worldPosition = camera->ScreenToWorldPoint(Vector3(pointer.x, pointer.y, 0.f));
    // Whatever depth the conversion returned is dropped, which keeps the result in the z = 0
    // plane.
    worldPosition.z = 0.f;
    return worldPosition;
}

void HelperUtilities::CameraWorldPositionBounds(Vector2Int& cameraWorldPositionLowerBounds,
                                                Vector2Int& cameraWorldPositionUpperBounds,
                                                const Camera& camera) {
    // Viewport coordinates run from 0 to 1 across the view whatever the resolution, so (0, 0) and
    // (1, 1) are its opposite corners.
    Vector3 lower = camera.ViewportToWorldPoint(Vector3(0.f, 0.f, 0.f));
    Vector3 upper = camera.ViewportToWorldPoint(Vector3(1.f, 1.f, 0.f));
    // Integer conversion truncates toward zero, which is the rule here (not flooring).
    cameraWorldPositionLowerBounds = Vector2Int(int(lower.x), int(lower.y));
    // Corners at (−7.6, −4.2) and (7.6, 4.2) give (−7, −4) and (7, 4): around the origin both
    // bounds move inward.
    cameraWorldPositionUpperBounds = Vector2Int(int(upper.x), int(upper.y));
}

// z is ignored and the length does not matter: (0, 2) gives 90 and (−1, 0) gives 180. A zero
// vector gives 0 rather than an error.
float HelperUtilities::GetAngleFromVector(Vector3 vector) {
    return std::atan2(vector.y, vector.x) * math::kRadToDeg;
}

// The inverse of GetAngleFromVector, except that the length is lost: the result has length 1.
// Angles beyond ±180 work too, because sine and cosine repeat.
Vector3 HelperUtilities::GetDirectionVectorFromAngle(float angle) {
    float radians = angle * math::kDegToRad;
    return Vector3(std::cos(radians), std::sin(radians), 0.f);
}

// Each upper bound belongs to its own class and is excluded from the next, so fractional angles
// leave no gaps: 67 is UpRight and 67.5 is Up. Moving one bound means moving its neighbour with
// it.
AimDirection HelperUtilities::GetAimDirection(float angleDegrees) {
    const float a = angleDegrees;
    if (a >= 22.f && a <= 67.f) return AimDirection::UpRight;
    if (a > 67.f && a <= 112.f) return AimDirection::Up;
    if (a > 112.f && a <= 158.f) return AimDirection::UpLeft;
    // Left needs two ranges because angles wrap at ±180: 170 and −170 lie on either side of the
    // same direction.
    if ((a > 158.f && a <= 180.f) || (a > -180.f && a <= -135.f)) return AimDirection::Left;
    // There are no downward diagonals, so Down spans a full 90 degrees. What lies between −45 and
    // 22 falls through to Right.
    if (a > -135.f && a <= -45.f) return AimDirection::Down;
    // Also exactly −180 and anything outside −180 … 180.
    return AimDirection::Right;
}

float HelperUtilities::LinearToDecibels(int linear) {
    // An amplitude ratio against 20: level 10 gives log10(0.5) × 20, about −6 dB, and level 1
    // about −26 dB. Levels above 20 come out positive, and negative ones give NaN.
    return std::log10(float(linear) / 20.f) * 20.f;
}

Vector3 HelperUtilities::GetSpawnPositionNearestToPlayer(Vector3 playerPosition, const Grid* roomGrid,
                                                         std::span<const Vector2Int> spawnPositionArray) {
    // This start value is also the first distance to beat, so a cell is chosen only if it is
    // nearer to the player than this far point.
    Vector3 nearestSpawnPosition(10000.f, 10000.f, 0.f);
    if (!roomGrid) return nearestSpawnPosition;
    for (Vector2Int spawnPositionGrid : spawnPositionArray) {
        Vector3 spawnPositionWorld =
            roomGrid->CellToWorld(Vector3Int(spawnPositionGrid.x, spawnPositionGrid.y, 0));
        // With cells at distances 5, 3 and 3, the second replaces the first and the third changes
        // nothing.
        if (Vector3::Distance(spawnPositionWorld, playerPosition) <
            Vector3::Distance(nearestSpawnPosition, playerPosition))
            nearestSpawnPosition = spawnPositionWorld;
    }
    return nearestSpawnPosition;
}

bool HelperUtilities::ValidateCheckEmptyString(std::string_view thisObject, std::string_view fieldName,
                                               std::string_view stringToCheck) {
    // Only a length of zero is a finding; a string of blanks passes.
    if (!stringToCheck.empty()) return false;
    detail::LogValidationFinding(fieldName, " is empty and must contain a value in object ", thisObject);
    return true;
}

bool HelperUtilities::ValidateCheckEmptyString(std::string_view thisObject, std::string_view fieldName,
                                               const char* stringToCheck) {
    // This must come before the conversion below, since building a string_view from a null pointer
    // is undefined.
    if (stringToCheck == nullptr) return false;
    return ValidateCheckEmptyString(thisObject, fieldName, std::string_view(stringToCheck));
}

namespace {
// Zero passes or is reported depending on isZeroAllowed; negative values are reported either way.
// A float NaN fails both comparisons and so is reported too.
template <class T>
bool CheckPositiveValue(std::string_view thisObject, std::string_view fieldName, T valueToCheck,
                        bool isZeroAllowed) {
    if (isZeroAllowed) {
        if (valueToCheck >= T(0)) return false;
        detail::LogValidationFinding(fieldName, " must contain a positive value or zero in object ",
                                     thisObject);
        return true;
    }
    if (valueToCheck > T(0)) return false;
    detail::LogValidationFinding(fieldName, " must contain a positive value in object ", thisObject);
    return true;
}

// Equal bounds pass the order test. A minimum of −1 with a maximum of −2 logs three lines: one for
// the order and one for each value.
template <class T>
bool CheckPositiveRange(std::string_view thisObject, std::string_view fieldNameMinimum, T valueToCheckMinimum,
                        std::string_view fieldNameMaximum, T valueToCheckMaximum, bool isZeroAllowed) {
    bool error = false;
    if (valueToCheckMinimum > valueToCheckMaximum) {
        // The logger takes three parts, so the second field's name is folded into the middle one.
        std::string middle = " must be less than or equal to ";
        middle.append(fieldNameMaximum).append(" in object ");
        detail::LogValidationFinding(fieldNameMinimum, middle, thisObject);
        error = true;
    }
    // Both values are always checked, so one pass over an asset reports every fault at once.
    if (CheckPositiveValue(thisObject, fieldNameMinimum, valueToCheckMinimum, isZeroAllowed)) error = true;
    if (CheckPositiveValue(thisObject, fieldNameMaximum, valueToCheckMaximum, isZeroAllowed)) error = true;
    return error;
}
}  // namespace

// Only int and float overloads exist; a double argument converts equally well to both and does not
// compile.
bool HelperUtilities::ValidateCheckPositiveValue(std::string_view thisObject, std::string_view fieldName,
                                                 int valueToCheck, bool isZeroAllowed) {
    return CheckPositiveValue(thisObject, fieldName, valueToCheck, isZeroAllowed);
}

bool HelperUtilities::ValidateCheckPositiveValue(std::string_view thisObject, std::string_view fieldName,
                                                 float valueToCheck, bool isZeroAllowed) {
    return CheckPositiveValue(thisObject, fieldName, valueToCheck, isZeroAllowed);
}

// Both bounds must have the same type: one int and one float match neither overload better, and
// the call is ambiguous.
bool HelperUtilities::ValidateCheckPositiveRange(std::string_view thisObject,
                                                 std::string_view fieldNameMinimum, int valueToCheckMinimum,
                                                 std::string_view fieldNameMaximum, int valueToCheckMaximum,
                                                 bool isZeroAllowed) {
    return CheckPositiveRange(thisObject, fieldNameMinimum, valueToCheckMinimum, fieldNameMaximum,
                              valueToCheckMaximum, isZeroAllowed);
}

bool HelperUtilities::ValidateCheckPositiveRange(std::string_view thisObject,
                                                 std::string_view fieldNameMinimum, float valueToCheckMinimum,
                                                 std::string_view fieldNameMaximum, float valueToCheckMaximum,
                                                 bool isZeroAllowed) {
    return CheckPositiveRange(thisObject, fieldNameMinimum, valueToCheckMinimum, fieldNameMaximum,
                              valueToCheckMaximum, isZeroAllowed);
}

}  // namespace mh
