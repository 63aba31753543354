#pragma once
// A sound: 16-bit PCM frames, mono or stereo, from a WAV file (8- or 16-bit PCM) or an Ogg Vorbis file.
// The loader looks at the bytes, not the extension.
//
// Short sounds are decoded whole when loaded. A streaming clip keeps its compressed bytes and is decoded a
// chunk at a time while it plays, so a three-minute music track does not sit in memory as 30 MB of PCM;
// its length is still known at once (the Ogg container records it). An Ogg file longer than
// kStreamLongerThanSeconds streams by itself; a clip descriptor chooses explicitly:
//
//   assets/audio/music/dungeon.json:  { "file": "audio/music/dungeon.ogg", "streaming": true }
//
// ("file" is an asset path, like every other reference between assets).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Assets.h"

namespace mh {

// Reads a clip's frames in order, for the audio backend's queued buffers.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Reads up to frames frames of interleaved samples into out. Returns the number read: fewer than asked
    // only at the end of the clip, 0 once the end is reached (or the data turns out to be damaged).
    virtual size_t Read(int16_t* out, size_t frames) = 0;
    // Back to the first frame, so a looping clip starts over.
    virtual void Rewind() = 0;
    // The data turned out to be damaged while reading (Read then returned fewer frames than it could).
    virtual bool failed() const { return false; }
};

class AudioClip {
public:
    static constexpr float kStreamLongerThanSeconds = 10;

    static std::unique_ptr<AudioClip> LoadFromFile(const AssetFile& file);
    // Decodes WAV bytes; on failure returns null and says why in error.
    static std::unique_ptr<AudioClip> FromWav(const std::vector<uint8_t>& bytes, std::string& error);
    // Opens Ogg Vorbis bytes. A streaming clip keeps them as they are; otherwise they are decoded now.
    static std::unique_ptr<AudioClip> FromOgg(std::vector<uint8_t> bytes, bool streaming, std::string& error);
    // WAV or Ogg by content. Without a choice, long Ogg files stream and everything else is decoded.
    static std::unique_ptr<AudioClip> FromBytes(std::vector<uint8_t> bytes, std::optional<bool> streaming,
                                                std::string& error);

    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    size_t frameCount() const { return frames_; }
    // Seconds at a pitch of 1.
    float length() const { return sampleRate_ > 0 ? float(double(frames_) / double(sampleRate_)) : 0.f; }
    // Decoded interleaved samples; empty for a streaming clip.
    const std::vector<int16_t>& samples() const { return *samples_; }
    bool streaming() const { return streaming_; }
    const std::string& name() const { return name_; }
    // Unique for the life of the process, unlike the address: the backend keys its cached buffers by it,
    // and a clip freed by Assets::Clear may leave its address to a different clip.
    uint64_t id() const { return id_; }

    // A reader over the clip's frames. It shares the clip's data, so it stays valid if the clip goes.
    std::unique_ptr<AudioStream> OpenStream() const;

private:
    AudioClip();
    int channels_ = 0;
    int sampleRate_ = 0;
    size_t frames_ = 0;
    bool streaming_ = false;
    std::shared_ptr<const std::vector<int16_t>> samples_;  // interleaved; empty when streaming
    std::shared_ptr<const std::vector<uint8_t>> encoded_;  // the Ogg bytes of a streaming clip
    std::string name_;
    uint64_t id_;
};

}  // namespace mh
