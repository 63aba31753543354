/*
 * Hands every field of a character asset to the visitor under a fixed name, so the visitor reaches
 * the members themselves.
 */
#include "player/PlayerDetailsSO.h"

#include "combat/WeaponDetailsSO.h"
#include "platform/render/AnimatorController.h"
#include "platform/render/Sprite.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Prefab.h"

namespace mh {

void PlayerDetailsSO::Fields(FieldVisitor& v) {
    v("playerCharacterName", playerCharacterName);
    v("playerPrefab", playerPrefab);
    v("animationController", animationController);
    v("playerHealthAmount", playerHealthAmount);
    v("isImmuneAfterHit", isImmuneAfterHit);
    v("hitImmunityTime", hitImmunityTime);
    // PlayerControl matches this by address against the carried weapons' details; if none matches,
    // it selects nothing and the weapon added last stays active.
    v("startingWeapon", startingWeapon);
    v("startingWeaponList", startingWeaponList);
    v("playerMiniMapIcon", playerMiniMapIcon);
    v("playerHandSprite", playerHandSprite);
}

}  // namespace mh
