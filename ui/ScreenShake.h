#pragma once
// A short shake of the main camera when the player is hurt, for players who want the hits felt; the
// setting "screenShake" switches it (InterfaceSettings sets `enabled`), and it is off unless asked for.
//
// Each frame of a shake the camera stands off its place by a random offset (the cosmetic Shake stream, so
// a shake never changes a run) that fades out over the shake's time. The offset is taken away again in the
// next frame's Update, before the camera's follow rig moves it in LateUpdate, and the new one is added in
// this component's LateUpdate, after the rig's: so the rig always eases from the camera's true place. It
// runs after the rig when it sits on an entity made after the camera's (the game scene's interface).
// Shakes run on scaled time: the pause menu holds a shake where it is.

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Object.h"

namespace mh {

class HealthEvent;
struct HealthEventArgs;

class ScreenShake : public Component {
public:
    // Switched by the player's setting, for every shake of the program.
    static inline bool enabled = false;

    // World units the camera may stand off at the start of a shake, and the shake's length in seconds.
    float amplitude = 0.12f;
    float duration = 0.25f;

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

    // Starts a shake (of strength 0 … 1 of the amplitude), unless shaking is switched off.
    void Shake(float strength = 1);
    bool isShaking() const { return timeLeft_ > 0; }
    Vector3 currentOffset() const { return offset_; }

private:
    void HealthEvent_OnHealthChanged(HealthEvent& healthEvent, const HealthEventArgs& args);
    void TakeOffset();

    Weak<Entity> camera_;
    Weak<HealthEvent> playerHealth_;
    Vector3 offset_{};   // the shake's offset now
    Vector3 applied_{};  // what the camera carries of it until the next Update
    float timeLeft_ = 0;
    float strength_ = 0;
};

}  // namespace mh
