#include "player/PlayerDetailsSO.h"

#include "combat/WeaponDetailsSO.h"
#include "platform/AnimatorController.h"
#include "platform/FieldVisitor.h"
#include "platform/Prefab.h"
#include "platform/Sprite.h"

namespace mh {

void PlayerDetailsSO::Fields(FieldVisitor& v) {
    v("playerCharacterName", playerCharacterName);
    v("playerPrefab", playerPrefab);
    v("animationController", animationController);
    v("playerHealthAmount", playerHealthAmount);
    v("isImmuneAfterHit", isImmuneAfterHit);
    v("hitImmunityTime", hitImmunityTime);
    v("startingWeapon", startingWeapon);
    v("startingWeaponList", startingWeaponList);
    v("playerMiniMapIcon", playerMiniMapIcon);
    v("playerHandSprite", playerHandSprite);
}

}  // namespace mh
