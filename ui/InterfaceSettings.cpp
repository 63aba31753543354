/*
 * Carries the stored settings to the places that act on them: static switches of other classes,
 * and components found in the world. Start and Update both go through the static Apply, and Update
 * compares version numbers so that an unchanged frame costs one comparison and no search of the
 * world.
 */
#include "ui/InterfaceSettings.h"

#include "combat/Ammo.h"
#include "combat/Health.h"
#include "platform/render/Material.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TouchControls.h"
#include "ui/GameSettings.h"
#include "ui/HandedMirror.h"
#include "ui/ScreenShake.h"
#include "ui/TouchControlsLayout.h"

namespace mh {

namespace {

Material MakeOutline(Color color, bool corners) {
    Material m("Sprites/Outline");
    m.SetColor("_OutlineColor", color);
    m.SetFloat("_OutlineCorners", corners ? 1.f : 0.f);
    return m;
}

// Settings hold whole percentages, so a stored 80 becomes 0.8.
float Percent(Setting setting) {
    return float(GameSettings::Get(setting)) / 100.f;
}

}  // namespace

const Material& InterfaceSettings::OutlineMaterial(bool playerAmmo) {
    // Kept for the whole program: shots hold the pointer as their shared material.
    static const Material player = MakeOutline({0.30f, 0.76f, 1.f, 1.f}, false);
    static const Material enemy = MakeOutline({1.f, 0.60f, 0.12f, 1.f}, true);
    return playerAmmo ? player : enemy;
}

void InterfaceSettings::Apply(World& world) {
    // Crisp (0) keeps the whole-number steps; a share is that size, smooth.
    const int scale = GameSettings::Get(Setting::InterfaceScale);
    // A setting of 125 gives a smooth scale of 1.25, while 0 passes a default UserScale and so
    // undoes an earlier choice.
    Canvas::SetUserScale(scale > 0 ? Canvas::UserScale{float(scale) / 100.f, true} : Canvas::UserScale{});
    Health::hitFlashEnabled = GameSettings::IsOn(Setting::HitFlash);
    ScreenShake::enabled = GameSettings::IsOn(Setting::ScreenShake);
    const bool outlines = GameSettings::IsOn(Setting::ShotOutlines);
    // Ammo receives a pointer, so the materials must outlive this call; null takes the override
    // away again.
    Ammo::playerFlightMaterialOverride = outlines ? &OutlineMaterial(true) : nullptr;
    Ammo::enemyFlightMaterialOverride = outlines ? &OutlineMaterial(false) : nullptr;

    TouchLayoutSettings layout;
    layout.leftHanded = GameSettings::IsOn(Setting::LeftHanded);
    layout.stickScale = Percent(Setting::StickSize);
    layout.opacity = Percent(Setting::StickOpacity);
    layout.deadZone = Percent(Setting::StickDeadZone);
    for (TouchControls* controls : world.FindObjectsOfType<TouchControls>(true)) {
        auto* applier = controls->GetComponent<TouchControlsLayout>();
        // The layout component is added the first time and found on later calls, so repeated
        // applying does not pile up components. A HandedMirror is not added in this way: elements
        // without one stay where they are.
        if (!applier) applier = controls->entity().AddComponent<TouchControlsLayout>();
        applier->Apply(layout);
    }
    for (HandedMirror* mirror : world.FindObjectsOfType<HandedMirror>(true))
        mirror->Apply(layout.leftHanded);
}

void InterfaceSettings::Start() {
    Apply(world());
    appliedVersion_ = GameSettings::version();
    applied_ = true;
}

void InterfaceSettings::Update() {
    // The flag is needed because appliedVersion_ starts at 0, which by itself could look like an
    // already applied version 0.
    if (applied_ && appliedVersion_ == GameSettings::version()) return;
    Apply(world());
    appliedVersion_ = GameSettings::version();
    applied_ = true;
}

}  // namespace mh
