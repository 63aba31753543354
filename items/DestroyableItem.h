#pragma once
// A prop that breaks: pots and crates. It has startingHealthAmount health (its Health takes hits from
// shots and touch like anything else); when that runs out its collider goes at once, so shots fly on and
// the player walks over the remains, the break sound plays and the animator plays "destroy" until it
// reaches the "Destroyed" state. Then the prop's behaviour comes off (animator, contact damage, health,
// health event and this component) and the shards stay as scenery, showing the last picture.
//
// A prop that is movable as well (MoveItem) stops being one when it breaks: the room forgets it and its
// cells are free for enemies' paths from that moment. A second lethal hit in the same step does nothing
// more: the break starts once.
//
// The template carries a BoxCollider2D, an Animator whose controller has the bool "destroy" and a state
// "Destroyed" reached from it, a Health, a HealthEvent and (for touch damage) a ReceiveContactDamage.

#include "platform/runtime/AssetRef.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"

namespace mh {

class Animator;
class BoxCollider2D;
class Health;
class HealthEvent;
class ReceiveContactDamage;
struct HealthEventArgs;
struct SoundEffectSO;

class DestroyableItem : public Component {
public:
    // Authored.
    int startingHealthAmount = 1;
    const SoundEffectSO* destroySoundEffect = nullptr;
    // Found on the entity when created.
    Animator* animator = nullptr;
    BoxCollider2D* boxCollider = nullptr;
    HealthEvent* healthEvent = nullptr;
    Health* health = nullptr;
    ReceiveContactDamage* receiveContactDamage = nullptr;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // True from the lethal hit on.
    bool isDestroying() const { return destroying_; }

private:
    void HealthEvent_OnHealthChanged(HealthEvent& healthEvent, const HealthEventArgs& args);
    Routine PlayAnimation();
    void Unsubscribe();

    bool destroying_ = false;
    bool subscribed_ = false;
};

}  // namespace mh
