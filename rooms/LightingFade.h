#pragma once
// The fade that lights a room, its decorations and its doors on the first visit: a variable-lit material
// of the fade's own, whose "Alpha_Slider" climbs from 0.05 by frame time ÷ Settings::fadeInTime once per
// frame while it stays at or below 1, so that every fade started in one frame takes about half a second
// and ends with the others.

#include <memory>

#include "platform/runtime/Routine.h"

namespace mh {

class Material;

// A new material of GameResources' variable-lit shader ("Sprites/VariableLit" when there is no record).
std::shared_ptr<Material> MakeVariableLitMaterial();

// Sets "Alpha_Slider" to 0.05, waits a frame, and so on up to 1; ends once the value would pass 1.
Routine FadeInAlphaSlider(std::shared_ptr<Material> material);

}  // namespace mh
