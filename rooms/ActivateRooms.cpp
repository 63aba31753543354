/*
 * Polls the two cameras on a timer and sets the active state of the dungeon's rooms from what they
 * see. Each pass works from the current views and keeps no record of the last one, so a pass that
 * is skipped is made good by the next.
 */
#include "rooms/ActivateRooms.h"

#include "core/HelperUtilities.h"
#include "dungeon/DungeonBuilder.h"
#include "flow/GameManager.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

void ActivateRooms::Fields(FieldVisitor& v) {
    v("miniMapCamera", miniMapCamera);
}

void ActivateRooms::Start() {
    cameraMain = Camera::main();
    InvokeRepeating("EnableRooms", 0.5f, 0.75f);
}

bool ActivateRooms::IsOverlapping(Vector2Int roomLowerBounds, Vector2Int roomUpperBounds,
                                  Vector2Int viewLowerBounds, Vector2Int viewUpperBounds) {
    // Two rectangles overlap when each starts no later than the other ends, on both axes. A room
    // over x 0 to 10 meets a view over 10 to 20, because 10 >= 10; a view from 11 fails that test.
    return roomLowerBounds.x <= viewUpperBounds.x && roomLowerBounds.y <= viewUpperBounds.y &&
           roomUpperBounds.x >= viewLowerBounds.x && roomUpperBounds.y >= viewLowerBounds.y;
}

void ActivateRooms::EnableRooms() {
    if (GameManager* gameManager = GameManager::Instance();
        gameManager && gameManager->gameState == GameState::dungeonOverviewMap)
        return;
    // Start may have found no main camera, so the lookup is tried again on each pass until there
    // is one.
    if (!cameraMain) cameraMain = Camera::main();
    if (!miniMapCamera || !cameraMain) {
        // The flag keeps a lasting lack of a camera from being logged again every 0.75 seconds.
        if (!reportedMissingCamera_)
            Log::Info("ActivateRooms on " + name() +
                      " needs a minimap camera and a main camera; rooms stay as they are");
        reportedMissingCamera_ = true;
        return;
    }
    DungeonBuilder* dungeonBuilder = DungeonBuilder::Instance();
    if (!dungeonBuilder) return;

    Vector2Int miniMapCameraWorldPositionLowerBounds, miniMapCameraWorldPositionUpperBounds;
    Vector2Int mainCameraWorldPositionLowerBounds, mainCameraWorldPositionUpperBounds;
    HelperUtilities::CameraWorldPositionBounds(miniMapCameraWorldPositionLowerBounds,
                                               miniMapCameraWorldPositionUpperBounds, *miniMapCamera);
    HelperUtilities::CameraWorldPositionBounds(mainCameraWorldPositionLowerBounds,
                                               mainCameraWorldPositionUpperBounds, *cameraMain);

    for (Room& room : dungeonBuilder->dungeonBuilderRoomDictionary) {
        InstantiatedRoom* instantiatedRoom = room.instantiatedRoom.Get();
        // A room gets this link at the end of InitialiseRoom; one without it has nothing to
        // switch.
        if (!instantiatedRoom) continue;
        Entity& roomEntity =
            instantiatedRoom->roomEntity() ? *instantiatedRoom->roomEntity() : instantiatedRoom->entity();
        if (IsOverlapping(room.lowerBounds, room.upperBounds, miniMapCameraWorldPositionLowerBounds,
                          miniMapCameraWorldPositionUpperBounds)) {
            roomEntity.SetActive(true);
            if (IsOverlapping(room.lowerBounds, room.upperBounds, mainCameraWorldPositionLowerBounds,
                              mainCameraWorldPositionUpperBounds)) {
                instantiatedRoom->ActivateEnvironmentEntities();
            } else {
                instantiatedRoom->DeactivateEnvironmentEntities();
            }
        } else {
            // The environment is left as it was here, since the pass that brings the room back
            // sets it again.
            roomEntity.SetActive(false);
        }
    }
}

}  // namespace mh
