#include "items/DestroyableItem.h"

#include "audio/SoundEffectManager.h"
#include "audio/SoundEffectSO.h"
#include "combat/Health.h"
#include "combat/ReceiveContactDamage.h"
#include "core/HealthEvent.h"
#include "core/Settings.h"
#include "items/MoveItem.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Animator.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/World.h"

namespace mh {

void DestroyableItem::Fields(FieldVisitor& v) {
    v("startingHealthAmount", startingHealthAmount);
    v("destroySoundEffect", destroySoundEffect);
}

void DestroyableItem::OnCreate() {
    animator = GetComponent<Animator>();
    boxCollider = GetComponent<BoxCollider2D>();
    healthEvent = GetComponent<HealthEvent>();
    health = GetComponent<Health>();
    receiveContactDamage = GetComponent<ReceiveContactDamage>();
    if (health) health->SetStartingHealth(startingHealthAmount);
}

void DestroyableItem::OnEnable() {
    if (healthEvent && !subscribed_) {
        healthEvent->OnHealthChanged.Subscribe(this, &DestroyableItem::HealthEvent_OnHealthChanged);
        subscribed_ = true;
    }
}

void DestroyableItem::OnDisable() {
    Unsubscribe();
}

void DestroyableItem::Unsubscribe() {
    if (healthEvent && subscribed_)
        healthEvent->OnHealthChanged.Unsubscribe(this, &DestroyableItem::HealthEvent_OnHealthChanged);
    subscribed_ = false;
}

void DestroyableItem::HealthEvent_OnHealthChanged(HealthEvent&, const HealthEventArgs& args) {
    // Two shots landing in one step both report 0 or less; the prop breaks once.
    if (args.healthAmount > 0 || destroying_) return;
    destroying_ = true;
    StartRoutine(PlayAnimation());
}

Routine DestroyableItem::PlayAnimation() {
    // Disabled now, destroyed at the end of the frame: nothing touches it from this step on.
    if (boxCollider) {
        boxCollider->SetEnabled(false);
        Destroy(boxCollider);
        boxCollider = nullptr;
    }
    // Broken, it no longer slides or covers cells; the room frees them at once.
    if (MoveItem* moveItem = GetComponent<MoveItem>()) {
        moveItem->RemoveFromRoom();
        Destroy(moveItem);
    }

    if (destroySoundEffect)
        if (SoundEffectManager* sounds = SoundEffectManager::Instance())
            sounds->PlaySoundEffect(destroySoundEffect);

    if (animator) {
        animator->SetBool(Settings::destroy, true);
        while (animator && !animator->IsInState(Settings::stateDestroyed))
            co_await NextFrame{};
    }

    // The subscription goes first: the health event is among the components that go.
    Unsubscribe();
    for (Component* c : {static_cast<Component*>(animator), static_cast<Component*>(receiveContactDamage),
                         static_cast<Component*>(health), static_cast<Component*>(healthEvent)})
        Destroy(c);
    animator = nullptr;
    receiveContactDamage = nullptr;
    health = nullptr;
    healthEvent = nullptr;
    Destroy(this);
}

}  // namespace mh
