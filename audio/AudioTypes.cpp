#include "audio/AudioTypes.h"

#include "audio/SoundEffect.h"
#include "audio/SoundEffectManager.h"
#include "platform/runtime/ComponentRegistry.h"

namespace mh {

void RegisterAudioTypes(ComponentRegistry& registry) {
    registry.Register<SoundEffect>("SoundEffect");
    registry.Register<SoundEffectManager>("SoundEffectManager")
        .Operation("IncreaseSoundsVolume", &SoundEffectManager::IncreaseSoundsVolume)
        .Operation("DecreaseSoundsVolume", &SoundEffectManager::DecreaseSoundsVolume);
}

}  // namespace mh
