/*
 * Shakes the main camera by adding a random offset in LateUpdate and subtracting exactly that
 * offset in the next Update. applied_ records what the camera carries now, while offset_ is the
 * shake's current value, kept through frames in which the clock stands still. Damage to the player
 * starts a shake through the health event.
 */
#include "ui/ScreenShake.h"

#include <algorithm>

#include "core/HealthEvent.h"
#include "flow/GameManager.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "player/Player.h"

namespace mh {

void ScreenShake::Fields(FieldVisitor& v) {
    v("amplitude", amplitude);
    v("duration", duration);
}

void ScreenShake::Start() {
    // The player is made when the game manager is created, before any first frame.
    GameManager* game = GameManager::Instance();
    Player* player = game ? game->GetPlayer() : nullptr;
    if (player && player->healthEvent) {
        playerHealth_ = player->healthEvent;
        player->healthEvent->OnHealthChanged.Subscribe(this, &ScreenShake::HealthEvent_OnHealthChanged);
    }
}

void ScreenShake::OnDisable() {
    // The camera would otherwise keep the last offset for good, as no Update follows to take it
    // off.
    TakeOffset();
    timeLeft_ = 0;
    offset_ = {};
    if (HealthEvent* health = playerHealth_.Get())
        health->OnHealthChanged.Unsubscribe(this, &ScreenShake::HealthEvent_OnHealthChanged);
    playerHealth_ = nullptr;
}

void ScreenShake::HealthEvent_OnHealthChanged(HealthEvent& /*healthEvent*/, const HealthEventArgs& args) {
    // Changes without damage, such as healing, start nothing.
    if (args.damageAmount > 0) Shake();
}

void ScreenShake::Shake(float strength) {
    if (!enabled || duration <= 0) return;
    // A weaker hit does not calm a running shake: at strength 1 with 0.125 of 0.25 s left, 0.5
    // remains, so a hit of 0.3 restarts the time at 0.5. The duration check above also guards this
    // division.
    strength_ = std::max(strength_ * (timeLeft_ / duration), std::clamp(strength, 0.f, 1.f));
    timeLeft_ = duration;
}

void ScreenShake::TakeOffset() {
    if (Entity* camera = camera_.Get()) {
        Transform& t = camera->transform();
        t.SetPosition(t.position() - applied_);
    }
    // Zeroed even if the camera is gone, so a second call subtracts nothing.
    applied_ = {};
}

void ScreenShake::Update() {
    TakeOffset();
}

void ScreenShake::LateUpdate() {
    if (timeLeft_ <= 0) return;
    const float dt = Time::DeltaTime();
    timeLeft_ = std::max(timeLeft_ - dt, 0.f);
    // Switching the setting off ends a running shake too.
    if (!enabled) timeLeft_ = 0;
    Camera* main = Camera::main();
    if (timeLeft_ <= 0 || !main) {
        offset_ = {};
        return;
    }
    // A stopped clock (the pause) holds the offset it had.
    if (dt > 0) {
        // With the defaults and 0.2 s left, the reach is 0.12 * 1 * 0.8 = 0.096 units on each
        // axis.
        const float reach = amplitude * strength_ * (timeLeft_ / duration);
        offset_ = {Random::Range(RandomStream::Shake, -reach, reach),
                   Random::Range(RandomStream::Shake, -reach, reach), 0};
    }
    // Remembered so the offset is taken from the camera that got it, even if another becomes main.
    camera_ = &main->entity();
    applied_ = offset_;
    Transform& t = main->entity().transform();
    t.SetPosition(t.position() + applied_);
}

}  // namespace mh
