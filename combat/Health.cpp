/*
 * Keeps an entity's hit points: TakeDamage and AddHealth work out the new value in 64 bits, clamp
 * it and announce it through CallHealthEvent. A hit may then start a coroutine that holds
 * isDamageable false while it tints the sprite. Start reads the immunity settings once from the
 * player or enemy, so their details must be in place before it runs. OnEnable repairs an immunity
 * that deactivation cut short.
 */
#include "combat/Health.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "combat/HealthBar.h"
#include "core/HealthEvent.h"
#include "enemies/EnemyDetailsSO.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/World.h"
#include "player/Player.h"
#include "player/PlayerControl.h"
#include "player/PlayerDetailsSO.h"

namespace mh {

namespace {
constexpr Color kHitTint{1, 0, 0, 1};

// Narrows a 64-bit result so that a sum or difference beyond the int range stops at the limit
// instead of overflowing.
int ClampToInt(int64_t value) {
    return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void Health::Fields(FieldVisitor& v) {
    v("healthBar", healthBar);
    v("startingHealth", startingHealth);
}

void Health::OnCreate() {
    healthEvent = GetComponent<HealthEvent>();
    player = GetComponent<Player>();
    enemy = GetComponent<IHealthEnemy>();
    currentHealth = startingHealth;
}

void Health::OnEnable() {
    // Deactivation stops the routine wherever it was, and nothing else would make the entity damageable
    // again. A routine still running (the component alone was switched off and on) carries on instead.
    if (isImmunityUnfinished_ && !world().scheduler().IsRunning(immunityRoutine)) EndImmunity();
}

void Health::Start() {
    // A damage amount of 0 announces the initial health without reporting a hit.
    CallHealthEvent(0);

    if (player) {
        const PlayerDetailsSO* details = player->playerDetails;
        if (details && details->isImmuneAfterHit) {
            isImmuneAfterHit = true;
            immunityTime = details->hitImmunityTime;
            spriteToFlash_ = player->spriteDrawer;
        }
    } else if (enemy) {
        const EnemyDetailsSO* details = enemy->GetEnemyDetails();
        if (details && details->isImmuneAfterHit) {
            isImmuneAfterHit = true;
            immunityTime = details->hitImmunityTime;
            spriteToFlash_ = entity().GetComponentInChildren<SpriteRenderer>(true);
        }
    }

    const EnemyDetailsSO* enemyDetails = enemy ? enemy->GetEnemyDetails() : nullptr;
    if (healthBar) {
        if (enemyDetails && enemyDetails->isHealthBarDisplayed) {
            healthBar->EnableHealthBar();
        } else {
            healthBar->DisableHealthBar();
        }
    }
}

void Health::SetStartingHealth(int amount) {
    startingHealth = amount;
    currentHealth = amount;
}

// A refused hit returns before anything changes, so it is neither announced nor starts a new
// immunity.
void Health::TakeDamage(int damageAmount) {
    if (player && player->playerControl && player->playerControl->isPlayerRolling) return;
    if (!isDamageable) return;

    // There is no floor at 0: 5 health less 8 damage gives -3, announced as a fraction of 0 beside
    // a current health of -3.
    currentHealth = ClampToInt(int64_t(currentHealth) - damageAmount);
    CallHealthEvent(damageAmount);
    PostHitImmunity();
    if (healthBar) healthBar->SetHealthBarValue(HealthFraction(currentHealth, startingHealth));
}

void Health::AddHealth(int healthPercent) {
    // The product is taken in 64 bits so it cannot overflow. Under the default rounding mode
    // halves go to the even number: 50% of 5 is 2.5 and heals 2, 50% of 7 is 3.5 and heals 4.
    const double increase = std::nearbyint(double(int64_t(startingHealth) * healthPercent) / 100.0);
    currentHealth = ClampToInt(std::min<int64_t>(int64_t(currentHealth) + int64_t(increase), startingHealth));
    CallHealthEvent(0);
}

float Health::HealthFraction(int current, int starting) {
    if (starting <= 0) return 0.f;
    return std::clamp(float(current) / float(starting), 0.f, 1.f);
}

int Health::ImmunityIterations(float time) {
    // Single precision throughout: 1.0 s gives 2.5, which goes to the even 2.
    const float iterations = time / spriteFlashInterval * 0.5f;
    // Written as a negation so that NaN gives 0 too, as zero and negative times do.
    if (!(iterations > 0.f)) return 0;
    // The cap keeps the float within int range before the conversion.
    return int(std::nearbyint(std::min(iterations, float(std::numeric_limits<int>::max() / 2))));
}

Health* Health::Of(const Collider2D& collider) {
    return Of(collider.entity());
}

Health* Health::Of(const Entity& entity) {
    return entity.GetComponentInParent<Health>();
}

void Health::CallHealthEvent(int damageAmount) {
    if (healthEvent)
        healthEvent->CallHealthChangedEvent(HealthFraction(currentHealth, startingHealth), currentHealth,
                                            damageAmount);
}

void Health::PostHitImmunity() {
    // A hit that killed the player has already switched it off.
    if (!isImmuneAfterHit || !entity().activeInHierarchy() || entity().IsDestroyRequested() ||
        IsDestroyRequested())
        return;
    // The old routine goes first, so two never write isDamageable and the sprite's colour at the
    // same time.
    StopRoutine(immunityRoutine);
    immunityRoutine = StartRoutine(PostHitImmunityRoutine(immunityTime, spriteToFlash_));
}

Routine Health::PostHitImmunityRoutine(float time, SpriteRenderer* spriteRenderer) {
    int iterations = ImmunityIterations(time);
    // Raised before the first wait, so OnEnable can tell a routine that was cut off from one that
    // finished.
    isImmunityUnfinished_ = true;
    isDamageable = false;
    // An immunity of 0.2 s gives 0.5, which rounds to 0 flashes: the loop is skipped and
    // isDamageable is true again without a wait.
    while (iterations > 0) {
        if (spriteRenderer && hitFlashEnabled) spriteRenderer->color = kHitTint;
        co_await WaitSeconds{spriteFlashInterval};
        // Not tied to hitFlashEnabled, so switching the setting off during a red half still clears
        // the tint.
        if (spriteRenderer) spriteRenderer->color = Color::White();
        co_await WaitSeconds{spriteFlashInterval};
        --iterations;
        // Each flash also waits for a further frame, so two flashes take slightly more than 0.8 s.
        co_await NextFrame{};
    }
    isDamageable = true;
    isImmunityUnfinished_ = false;
}

void Health::EndImmunity() {
    isDamageable = true;
    if (spriteToFlash_) spriteToFlash_->color = Color::White();
    isImmunityUnfinished_ = false;
}

}  // namespace mh
