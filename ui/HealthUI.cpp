/*
 * Shows health as a row of heart entities that is destroyed and rebuilt whenever the player's
 * health event fires. Enabling finds the player through the GameManager and subscribes; the
 * handler turns the reported amount into a count and hands it to the row builder. Enabling draws
 * nothing itself, so the row first appears with the first event after it.
 */
#include "ui/HealthUI.h"

#include <algorithm>
#include <cstdint>

#include "combat/Health.h"
#include "core/GameResources.h"
#include "core/HealthEvent.h"
#include "core/Settings.h"
#include "flow/GameManager.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "platform/ui/RectTransform.h"
#include "player/Player.h"

namespace mh {

namespace {
constexpr int kMaxHearts = 5;
}  // namespace

// The player has to exist by now: without one both handles stay null, nothing is subscribed, and
// the lookup is not repeated until the next enable.
void HealthUI::OnEnable() {
    GameManager* gameManager = GameManager::Instance();
    Player* player = gameManager ? gameManager->GetPlayer() : nullptr;
    healthEvent_ = player ? player->healthEvent : nullptr;
    health_ = player ? player->health : nullptr;
    if (HealthEvent* healthEvent = healthEvent_.Get())
        healthEvent->OnHealthChanged.Subscribe(this, &HealthUI::HealthEvent_OnHealthChanged);
}

void HealthUI::OnDisable() {
    if (HealthEvent* healthEvent = healthEvent_.Get())
        healthEvent->OnHealthChanged.Unsubscribe(this, &HealthUI::HealthEvent_OnHealthChanged);
    healthEvent_ = nullptr;
}

int HealthUI::HeartsFor(int healthAmount, int startingHealth) {
    if (healthAmount <= 0 || startingHealth <= 0) return 0;
    // Health above the starting amount is capped here, which limits the row to kMaxHearts. The
    // 64-bit type keeps the multiplication below from overflowing an int.
    const int64_t amount = std::min(healthAmount, startingHealth);
    // Adding startingHealth - 1 makes the division round up: 48 of 80 gives (240 + 79) / 80 = 3,
    // and 1 of 80 gives (5 + 79) / 80 = 1.
    return int((amount * kMaxHearts + startingHealth - 1) / startingHealth);
}

void HealthUI::HealthEvent_OnHealthChanged(HealthEvent& /*healthEvent*/,
                                           const HealthEventArgs& healthEventArgs) {
    const Health* health = health_.Get();
    SetHealthBar(HeartsFor(healthEventArgs.healthAmount, health ? health->GetStartingHealth() : 0));
}

void HealthUI::SetHealthBar(int hearts) {
    ClearHealthBar();
    GameResources* resources = GameResources::Instance();
    const Prefab* heartPrefab = resources ? resources->heartPrefab : nullptr;
    if (!heartPrefab) {
        if (hearts > 0) Log::Info("No heartPrefab in GameResources: the health row stays empty");
        return;
    }
    for (int i = 0; i < hearts; ++i) {
        Entity* heart = world().Instantiate(*heartPrefab, &entity());
        if (!heart) continue;
        if (auto* rect = heart->GetComponent<RectTransform>())
            rect->anchoredPosition = {float(i) * Settings::uiHeartSpacing, 0.f};
        healthHeartsList.push_back(heart);
    }
}

void HealthUI::ClearHealthBar() {
    for (Entity* heart : healthHeartsList)
        world().Destroy(heart);
    healthHeartsList.clear();
}

}  // namespace mh
