#include "platform/PlatformTypes.h"

#include "platform/AudioSource.h"
#include "platform/Camera.h"
#include "platform/ComponentRegistry.h"
#include "platform/SpriteRenderer.h"

namespace mh {

void RegisterPlatformTypes(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera");
    registry.Register<SpriteRenderer>("SpriteRenderer");
    registry.Register<AudioSource>("AudioSource");
}

}  // namespace mh
