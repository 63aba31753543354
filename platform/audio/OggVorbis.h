#pragma once
// Ogg Vorbis decoding, for AudioClip. The decoder lives in platform/codecs/ (libvorbisfile); this is all
// the rest of the engine sees of it.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace mh {

struct OggVorbisInfo {
    int channels = 0;
    int sampleRate = 0;
    size_t frames = 0;  // as the container records it
};

// A reader over Ogg Vorbis bytes (mono or stereo, every chained part alike). It shares the bytes, so it
// stays valid while it lives whatever happens to the caller's copy. Null, with the reason in error, when
// the bytes are not such a stream.
std::unique_ptr<AudioStream> OpenOggVorbis(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                           OggVorbisInfo& info, std::string& error);

}  // namespace mh
