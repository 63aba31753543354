/*
 * Turns and moves an entity once per frame from the on-screen stick it looked up at start. The
 * turn is applied before the heading is read, so the step already goes along the new direction.
 * Without a stick nothing is touched, the animator included.
 */
#include "player/StickMover.h"

#include "platform/render/AnimationHash.h"
#include "platform/render/Animator.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/World.h"
#include "platform/ui/OnScreenStick.h"

namespace mh {

namespace {
constexpr int kSpeed = StringToHash("Speed");
}

void StickMover::Fields(FieldVisitor& v) {
    v("moveSpeed", moveSpeed);
    v("moveRotation", moveRotation);
}

void StickMover::Start() {
    joystick = world().FindObjectOfType<OnScreenStick>(true);
    anim = GetComponent<Animator>();
}

void StickMover::Update() {
    if (!joystick) return;
    float horizontal = joystick->Horizontal();
    float vertical = joystick->Vertical();
    Transform& t = transform();
    t.SetLocalRotation(t.localRotation() - horizontal * moveRotation * Time::DeltaTime());
    Vector3 forward = math::RotateZ({0, 1, 0}, t.rotation());
    t.SetPosition(t.position() + forward * (vertical * moveSpeed * Time::SmoothDeltaTime()));
    // Pulling the stick back moves the entity backwards and still gives 1.
    if (anim) anim->SetInteger(kSpeed, vertical != 0 ? 1 : 0);
}

}  // namespace mh
