#pragma once
// A decoded sound: 16-bit PCM frames, mono or stereo. Loaded from WAV files (8- or 16-bit PCM).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Assets.h"

namespace mh {

class AudioClip {
public:
    static std::unique_ptr<AudioClip> LoadFromFile(const AssetFile& file);
    // Decodes WAV bytes; on failure returns null and says why in error.
    static std::unique_ptr<AudioClip> FromWav(const std::vector<uint8_t>& bytes, std::string& error);

    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    size_t frameCount() const { return channels_ > 0 ? samples_.size() / size_t(channels_) : 0; }
    // Seconds at a pitch of 1.
    float length() const { return sampleRate_ > 0 ? float(frameCount()) / float(sampleRate_) : 0.f; }
    const std::vector<int16_t>& samples() const { return samples_; }
    const std::string& name() const { return name_; }

private:
    int channels_ = 0;
    int sampleRate_ = 0;
    std::vector<int16_t> samples_;  // interleaved
    std::string name_;
};

}  // namespace mh
