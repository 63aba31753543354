/*
 * Binds the type names found in data to the three sound component classes, and operation names to
 * the managers' volume methods. The strings are what data refers to, so changing one breaks its
 * users, while renaming a C++ method does not.
 */
#include "audio/AudioTypes.h"

#include "audio/MusicManager.h"
#include "audio/SoundEffect.h"
#include "audio/SoundEffectManager.h"
#include "platform/runtime/ComponentRegistry.h"

namespace mh {

void RegisterAudioTypes(ComponentRegistry& registry) {
    registry.Register<MusicManager>("MusicManager")
        .Operation("IncreaseMusicVolume", &MusicManager::IncreaseMusicVolume)
        .Operation("DecreaseMusicVolume", &MusicManager::DecreaseMusicVolume);
    registry.Register<SoundEffect>("SoundEffect");
    registry.Register<SoundEffectManager>("SoundEffectManager")
        .Operation("IncreaseSoundsVolume", &SoundEffectManager::IncreaseSoundsVolume)
        .Operation("DecreaseSoundsVolume", &SoundEffectManager::DecreaseSoundsVolume);
}

}  // namespace mh
