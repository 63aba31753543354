#pragma once
// One selectable character: its name, the player template made for it, its animations, health, hit
// immunity, weapons and icons. All fields are authored.

#include <string>
#include <vector>

#include "platform/runtime/Assets.h"

namespace mh {

class AnimatorController;
class FieldVisitor;
class Prefab;
struct Sprite;
struct WeaponDetailsSO;

struct PlayerDetailsSO : DataAsset {
    // Also the high-score name, upper-cased, when the player typed none.
    std::string playerCharacterName;
    const Prefab* playerPrefab = nullptr;
    // Shown by the character selection screen; the template's animator carries its own.
    const AnimatorController* animationController = nullptr;
    // Starting and maximum health.
    int playerHealthAmount = 0;
    bool isImmuneAfterHit = false;
    float hitImmunityTime = 0;
    // Made active before the first frame, when it is one of the starting weapons.
    const WeaponDetailsSO* startingWeapon = nullptr;
    // Carried from the start, in weapon-number order. Never empty: firing and the displays need a weapon.
    std::vector<const WeaponDetailsSO*> startingWeaponList;
    const Sprite* playerMiniMapIcon = nullptr;
    const Sprite* playerHandSprite = nullptr;

    void Fields(FieldVisitor& v);
};

}  // namespace mh
