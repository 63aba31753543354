#pragma once
// Makes sprites fade into existence: newly spawned enemies, chests that appear after a fight and the items
// rising out of an opened chest. For about materializeTime seconds the sprites draw with a dissolve
// material of the run's own, made from materializeShader ("Sprites/Materialize") and tinted by
// materializeColor as "_EmissionColor" (a glowing colour: its components may exceed 1). Its
// "_DissolveAmount" climbs from 0 by frame time ÷ materializeTime, once a frame, until it reaches 1; that
// last value (1 or a little over) shows for one frame, then the sprites get normalMaterial back.
//
// The caller runs the routine as one of its own component's routines and waits for it:
//
//   co_await materializeEffect->MaterializeRoutine(resources->materializeShader, materializeColor,
//                                                  materializeTime, {spriteRenderer},
//                                                  resources->litMaterial);
//
// Stopped early, the sprites keep the dissolve material. Runs on different sprites go on side by side, each
// with its own material; a sprite destroyed during a run is left out from then on.

#include <string>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Routine.h"

namespace mh {

class Material;
class SpriteRenderer;

class MaterializeEffect : public Component {
public:
    // A materializeTime of 0 or less ends after the first frame.
    static Routine MaterializeRoutine(std::string materializeShader, Color materializeColor,
                                      float materializeTime, std::vector<SpriteRenderer*> spriteDrawerArray,
                                      const Material* normalMaterial);
};

}  // namespace mh
