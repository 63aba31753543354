#pragma once
// Hit points of the player, an enemy or a destroyable prop. Damage and heals change the current health and
// are announced on the entity's HealthEvent; what a health of 0 or less means is up to the owner (the
// player and enemies raise their destroyed event, props break, the hearts redraw).
//
// Damage is ignored while the player rolls and during the immunity a hit may grant (the character's or the
// enemy's isImmuneAfterHit and hitImmunityTime): the immunity lasts round-half-even(immunityTime ÷ 0.2 ×
// 0.5) flashes of 0.4 s, each a red and a white half, with the sprite flashing and isDamageable false.
// Rooms switch entities off and on as the camera moves, which stops an immunity part way; the entity is
// damageable and untinted again as soon as it is back.
//
// What is hit finds its Health with Health::Of: on the entity of the collider or an ancestor of it, so a
// shot or a touch on the gun in the player's hand hurts the player.

#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"

namespace mh {

class Collider2D;
class Entity;
class HealthBar;
class HealthEvent;
class Player;
class SpriteRenderer;
struct EnemyDetailsSO;

// An enemy as its Health sees it: the enemy component implements it, and Health reads the kind of enemy
// (hit immunity, whether the bar shows) before its first frame.
class IHealthEnemy {
public:
    virtual ~IHealthEnemy() = default;
    // The kind of enemy; null when it has none yet.
    virtual const EnemyDetailsSO* GetEnemyDetails() const = 0;
};

class Health : public Component {
public:
    // Seconds per flash half-cycle of the immunity.
    static constexpr float spriteFlashInterval = 0.2f;
    // Whether the immunity flashes the sprite (the player's setting; the immunity lasts as long without).
    static inline bool hitFlashEnabled = true;

    // Authored, may be empty: the bar drawn over the entity.
    HealthBar* healthBar = nullptr;
    // Full health, also the maximum. Authored for props and test targets; the player and enemies set it
    // through SetStartingHealth.
    int startingHealth = 0;
    // May fall below 0.
    int currentHealth = 0;
    HealthEvent* healthEvent = nullptr;
    // Set when the entity is the player.
    Player* player = nullptr;
    RoutineHandle immunityRoutine;
    // Copied from the owner's details before the first frame.
    bool isImmuneAfterHit = false;
    float immunityTime = 0;
    // While false, damage is ignored.
    bool isDamageable = true;
    // Set when the entity is an enemy; ammunition reads it to tell enemy hits from others.
    IHealthEnemy* enemy = nullptr;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void Start() override;

    // Sets both the starting and the current health.
    void SetStartingHealth(int startingHealth);
    int GetStartingHealth() const { return startingHealth; }
    void TakeDamage(int damageAmount);
    // Heals by a percentage (0 … 100) of the starting health, never above it.
    void AddHealth(int healthPercent);

    // current ÷ starting as the announcements and the bar carry it: 0 … 1, and 0 without a starting health.
    static float HealthFraction(int currentHealth, int startingHealth);
    // The number of 0.4 s flashes an immunity of that length lasts, worked out in single precision.
    static int ImmunityIterations(float immunityTime);

    // The Health a hit on this collider damages: on its entity or the nearest ancestor that has one.
    static Health* Of(const Collider2D& collider);
    static Health* Of(const Entity& entity);

private:
    void CallHealthEvent(int damageAmount);
    void PostHitImmunity();
    Routine PostHitImmunityRoutine(float immunityTime, SpriteRenderer* spriteRenderer);
    // Puts back what an immunity stopped part way left behind.
    void EndImmunity();

    SpriteRenderer* spriteToFlash_ = nullptr;
    // An immunity routine began and has not reached its end.
    bool isImmunityUnfinished_ = false;
};

}  // namespace mh
