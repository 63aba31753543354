#pragma once
// Ogg Vorbis files: the baker writes the music as these, since the game streams an Ogg a chunk at a time
// where it would decode a WAV whole (a minute of stereo is 10 MB of samples).
//
// A music loop must decode to exactly as many frames as were rendered, or every pass would end with a
// click of padding or a few missing frames. The encoder pads the last block, so the final page's granule
// position carries the true frame count and decoders drop the rest. The bytes depend only on the samples
// and the quality: a fixed stream serial number and nothing taken from the clock.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundbake/Wav.h"

namespace mh::soundbake {

// Vorbis quality from -0.1 to 1. At 0.5 the stereo pieces come to 125 to 180 kbit/s (1 to 1.3 MB a
// minute); the coding noise stays some 25 to 30 dB under the music.
constexpr float kOggQuality = 0.5f;
// Any fixed number will do: there is only ever one stream in the file.
constexpr int kOggSerial = 0x4d48;

// One or two channels; throws std::invalid_argument for a layout or quality Vorbis cannot encode.
std::vector<uint8_t> EncodeOgg(const PcmSound& sound, float quality = kOggQuality);
// Reads a whole Ogg Vorbis file back, for the measure command; throws SoundError naming file.
PcmSound DecodeOgg(const std::vector<uint8_t>& bytes, const std::string& file);

}  // namespace mh::soundbake
