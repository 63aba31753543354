/*
 * Ties the minimap to the player in two ways: Start hands the player to a camera's follow rig,
 * which then moves by itself, and Update copies the player's position to the icon. Player and rig
 * are held weakly, so both accessors give null once their object is gone.
 */
#include "ui/Minimap.h"

#include "flow/GameManager.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraFollow.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "player/Player.h"

namespace mh {

// The strings are the keys used in the scene's "fields" object.
void Minimap::Fields(FieldVisitor& v) {
    v("miniMapPlayer", miniMapPlayer);
    v("minimapTexture", minimapTexture);
}

Transform* Minimap::playerTarget() const {
    Entity* player = player_.Get();
    return player ? &player->transform() : nullptr;
}

CameraFollow* Minimap::cameraFollow() const {
    return cameraFollow_.Get();
}

void Minimap::Start() {
    GameManager* gameManager = GameManager::Instance();
    Player* player = gameManager ? gameManager->GetPlayer() : nullptr;
    // Without a player nothing is set up, and Update then finds no target and leaves the icon
    // alone.
    if (!player) return;
    player_ = &player->entity();

    CameraFollow* rig = entity().GetComponentInChildren<CameraFollow>(true);
    // A matching camera without a rig leaves rig null, and the search goes on to the next one.
    if (!rig && !minimapTexture.empty())
        for (Camera* camera : world().FindObjectsOfType<Camera>(true))
            if (camera->targetTexture == minimapTexture)
                if ((rig = camera->GetComponent<CameraFollow>())) break;
    if (rig) {
        rig->Follow(&player->entity());
        // Puts the view on the player at once.
        rig->SnapToTarget();
        cameraFollow_ = rig;
    } else {
        Log::Info("Minimap on " + name() + " finds no follow rig for the camera drawing into \"" +
                  minimapTexture + "\"; the minimap stays where it is");
    }

    // gameManager cannot be null here, as the player came from it. Without an icon the drawer
    // keeps its authored sprite.
    if (miniMapPlayer)
        if (auto* drawer = miniMapPlayer->GetComponent<SpriteRenderer>())
            if (const Sprite* icon = gameManager->GetPlayerMiniMapIcon()) drawer->sprite = icon;
}

void Minimap::Update() {
    Transform* target = playerTarget();
    if (!target || !miniMapPlayer) return;
    miniMapPlayer->transform().SetPosition(target->position());
}

}  // namespace mh
