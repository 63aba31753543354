#pragma once
// Keeps only the rooms near the view active. Every 0.75 seconds (first after 0.5) it activates the room
// entities that overlap the minimap camera's view and deactivates every other one, and switches each
// active room's environment decorations on only while the room overlaps the main camera's view. While the
// overview map is shown it leaves the rooms alone: the map shows every room itself.

#include <string>

#include "platform/render/Camera.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class ActivateRooms : public Component {
public:
    // Authored: the camera that draws the minimap.
    Camera* miniMapCamera = nullptr;
    // The main camera, found before the first frame.
    Camera* cameraMain = nullptr;

    void Fields(FieldVisitor& v) override;
    void Start() override;

    // Runs on the repeating schedule, by the name "EnableRooms".
    void EnableRooms();

    // Whether a room's cells (inclusive bounds) overlap a view's cells; touching at an edge cell counts.
    static bool IsOverlapping(Vector2Int roomLowerBounds, Vector2Int roomUpperBounds,
                              Vector2Int viewLowerBounds, Vector2Int viewUpperBounds);

private:
    bool reportedMissingCamera_ = false;
};

}  // namespace mh
