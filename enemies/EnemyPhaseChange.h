#pragma once
// A second way of fighting for an enemy that is losing: the first time its health falls to
// phaseHealthFraction of its starting health or below (and it is still alive), it takes phaseWeapon in
// hand (full), moves phaseMoveSpeedMultiplier times as fast (its walk animation speeds up with it) and
// plays phaseSoundEffect. The warden turns from single cannon shots to rings of fire this way. The weapon
// AI reads the weapon in hand for its range, so the rhythm of bursts stays the enemy's own.

#include "platform/runtime/Component.h"

namespace mh {

class Enemy;
class HealthEvent;
struct HealthEventArgs;
struct SoundEffectSO;
struct WeaponDetailsSO;

class EnemyPhaseChange : public Component {
public:
    // Authored.
    float phaseHealthFraction = 0.5f;
    const WeaponDetailsSO* phaseWeapon = nullptr;
    float phaseMoveSpeedMultiplier = 1.f;
    const SoundEffectSO* phaseSoundEffect = nullptr;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    bool IsInSecondPhase() const { return isInSecondPhase_; }

private:
    void HealthEvent_OnHealthChanged(HealthEvent& healthEvent, const HealthEventArgs& args);
    void EnterSecondPhase();

    Enemy* enemy_ = nullptr;
    HealthEvent* healthEvent_ = nullptr;
    bool isInSecondPhase_ = false;
};

}  // namespace mh
