/*
 * Feeds a script's events for the coming frame into the world's input.
 */
#include "platform/headless/ScriptedInput.h"

#include "platform/runtime/World.h"

namespace mh {

bool ScriptedInput::Pump(World& world) {
    script_.Apply(world.time().frameCount + 1, world.input());
    return true;
}

}  // namespace mh
