#pragma once
// One piece of music the music manager can play: a clip and the volume it plays at.

#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

struct MusicTrackSO : DataAsset {
    std::string musicName;
    const AudioClip* musicClip = nullptr;
    // Volume of the music source while this track plays, 0 to 1.
    float musicVolume = 1.f;

    void Fields(FieldVisitor& v) {
        v("musicName", musicName);
        v("musicClip", musicClip);
        v("musicVolume", musicVolume);
    }
};

}  // namespace mh
