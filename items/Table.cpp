/*
 * Turns a use by the player into a single flip. UseItem finds the player, lets FlipParameter pick
 * the animator bool from where the player stands, and sets layer and mass before the collider
 * rebuilds. Setting itemUsed blocks later uses.
 */
#include "items/Table.h"

#include <algorithm>

#include "audio/SoundEffectManager.h"
#include "audio/SoundEffectSO.h"
#include "core/GameResources.h"
#include "core/Settings.h"
#include "flow/GameManager.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Animator.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "player/Player.h"

namespace mh {

void Table::Fields(FieldVisitor& v) {
    v("itemMass", itemMass);
}

void Table::OnCreate() {
    boxCollider = GetComponent<BoxCollider2D>();
    animator = GetComponent<Animator>();
    physicsBody = GetComponent<Rigidbody2D>();
}

int Table::FlipParameter(const Rect& bounds, Vector2 playerPosition) {
    // Clamping puts an outside coordinate exactly on the edge value, which is why the exact
    // compares below work. For a box from (0, 0) to (2, 1), a player at (3, 0.5) gives (2, 0.5)
    // and flipLeft; one at (1, -1) gives (1, 0) and flipUp.
    Vector2 closest{std::clamp(playerPosition.x, bounds.x, bounds.xMax()),
                    std::clamp(playerPosition.y, bounds.y, bounds.yMax())};
    if (closest.x == bounds.xMax()) return Settings::flipLeft;
    if (closest.x == bounds.x) return Settings::flipRight;
    if (closest.y == bounds.y) return Settings::flipUp;
    return Settings::flipDown;
}

void Table::UseItem() {
    if (itemUsed) return;
    GameManager* gameManager = GameManager::Instance();
    Player* player = gameManager ? gameManager->GetPlayer() : nullptr;
    // Leaves itemUsed false, so the table can be used later.
    if (!player || !boxCollider) return;

    int flip = FlipParameter(boxCollider->bounds(), player->GetPlayerPosition().xy());
    if (animator) animator->SetBool(flip, true);
    if (int layer = Layers::NameToLayer("Environment"); layer >= 0) entity().SetLayer(layer);
    if (physicsBody) physicsBody->mass = itemMass;
    // The body takes the new layer and mass when its shape is built again.
    boxCollider->ShapeChanged();
    if (GameResources* resources = GameResources::Instance())
        if (SoundEffectManager* sounds = SoundEffectManager::Instance())
            sounds->PlaySoundEffect(resources->tableFlip.get());
    itemUsed = true;
}

}  // namespace mh
