#pragma once
// One piece of music the music manager can play: a clip and the volume it plays at. Authored under
// assets/data/music/, the clip being a baked score (streamed, since every loop is longer than ten seconds):
//
//   { "musicName": "Level 1 ambient", "musicClip": "baked/audio/music/level1_ambient.ogg", "musicVolume": 1 }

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
        // A track that cannot sound is an authoring slip, said when it loads rather than heard as silence.
        if (!musicClip && (!v.Has("musicClip") || v.IsNull("musicClip")))
            v.ReportError("musicClip", "a music track needs a clip");
        if (!(musicVolume >= 0.f && musicVolume <= 1.f)) v.ReportError("musicVolume", "must be 0 … 1");
    }
};

}  // namespace mh
