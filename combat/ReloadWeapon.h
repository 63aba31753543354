#pragma once
// Refills a weapon's clip over the weapon's reload time, on the reload requests raised on the entity's
// ReloadWeaponEvent: by firing when the clip is empty, by the reload control, and by an ammunition pickup,
// which also tops the reserve up by a percentage of the weapon's capacity once the reload is done. A
// weapon put away mid-reload keeps its progress (in its Weapon record) and resumes when it is taken up
// again. Each completed reload is announced on the entity's WeaponReloadedEvent.
//
// One reload runs at a time: a new request, or a resume, stops the one started last, whichever weapon
// that was; the stopped weapon stays marked as reloading until it resumes.

#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"

namespace mh {

class ReloadWeaponEvent;
class SetActiveWeaponEvent;
class Weapon;
class WeaponReloadedEvent;
struct ReloadWeaponEventArgs;
struct SetActiveWeaponEventArgs;
struct WeaponDetailsSO;

class ReloadWeapon : public Component {
public:
    ReloadWeaponEvent* reloadWeaponEvent = nullptr;
    WeaponReloadedEvent* weaponReloadedEvent = nullptr;
    SetActiveWeaponEvent* setActiveWeaponEvent = nullptr;
    RoutineHandle reloadWeaponRoutine;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // What a top-up of topUpAmmoPercent adds to a reserve of weaponAmmoCapacity: capacity × percent ÷ 100,
    // rounded to the nearest whole round with halves to the even one (7.5 → 8, 2.5 → 2).
    static int TopUpAmount(int weaponAmmoCapacity, int topUpAmmoPercent);

private:
    void ReloadWeaponEvent_OnReloadWeapon(ReloadWeaponEvent& event, const ReloadWeaponEventArgs& args);
    void SetActiveWeaponEvent_OnSetActiveWeapon(SetActiveWeaponEvent& event,
                                                const SetActiveWeaponEventArgs& args);
    void StartReloadWeapon(Weapon* weapon, int topUpAmmoPercent);
    Routine ReloadWeaponRoutine(Weapon* weapon, int topUpAmmoPercent);
};

}  // namespace mh
