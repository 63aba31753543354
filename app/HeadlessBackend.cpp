/*
 * Runs one frame loop on its own input, sound and renderer.
 */
#include "app/HeadlessBackend.h"

namespace mh {

HeadlessBackend::HeadlessBackend(World& world, float frameSeconds)
    : loop_(world, input_, audioSwitch_, renderer_, FrameTiming{frameSeconds, frameSeconds}) {}

}  // namespace mh
