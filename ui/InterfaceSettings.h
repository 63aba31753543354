#pragma once
// Puts the player's settings (GameSettings) into effect, before the first frame of its scene and again
// whenever one changes: the size of every canvas (Canvas::SetUserScale), the on-screen controls of every
// TouchControls canvas (TouchControlsLayout: the left-handed mirror, the sticks' size and dead zone, the
// controls' opacity) and the elements that change sides with them (HandedMirror), the hit flash
// (Health::hitFlashEnabled), the shots' outlines (Ammo's flight materials, OutlineMaterial below) and the
// screen shake (ScreenShake::enabled). Each scene that shows an interface carries one; the last applied
// values hold for the whole program.
//
// Shot outlines are drawn by the shader "Sprites/Outline": a one-pixel ring around the shot's art, in
// _OutlineColor, with the corners filled when _OutlineCorners is 1. The player's shots get a blue ring with
// round corners, the enemies' an orange one with square corners: apart in hue for every common kind of
// colour blindness, and apart in shape for the rest.

#include <cstdint>

#include "platform/runtime/Component.h"

namespace mh {

class Material;

class InterfaceSettings : public Component {
public:
    void Start() override;
    void Update() override;

    // Applies every setting to the world now.
    static void Apply(World& world);
    // The flight material a shot of the player's (or an enemy's) is drawn with while outlines are on.
    static const Material& OutlineMaterial(bool playerAmmo);

private:
    uint64_t appliedVersion_ = 0;
    bool applied_ = false;
};

}  // namespace mh
