#pragma once
// Sound files made on the spot, so the tests need no downloaded or committed recordings.

#include <cstdint>
#include <string>
#include <vector>

namespace mh::test {

// Interleaved 16-bit frames of a 440 Hz tone (each channel a little apart, so channels can be told apart).
std::vector<int16_t> Tone(int rate, int channels, int frames);
// A 16-bit PCM WAV file of the samples.
// A 16-bit PCM WAV; extensible writes the WAVE_FORMAT_EXTENSIBLE header recorders use.
std::string Wav(int rate, int channels, const std::vector<int16_t>& samples, bool extensible = false);
// An Ogg Vorbis file of the samples, encoded with libvorbisenc.
std::string Ogg(int rate, int channels, const std::vector<int16_t>& samples);

}  // namespace mh::test
