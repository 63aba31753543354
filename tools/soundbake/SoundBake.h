#pragma once
// The murkhold-soundbake command line, as functions so that tests run it the way the build does.
//
//   murkhold-soundbake SOURCE OUT.wav|OUT.ogg
//       bakes one source: a .sfx sound effect (mono) or a .score piece of music (stereo loop), as 16-bit
//       WAV or Ogg Vorbis by the target's extension (the game decodes WAV whole and streams long Ogg files)
//   murkhold-soundbake bake-all SOUND_DIR OUT_DIR
//       every SOUND_DIR/effects/*.sfx into OUT_DIR/effects/NAME.wav and SOUND_DIR/music/*.score into
//       OUT_DIR/music/NAME.ogg
//   murkhold-soundbake measure FILE...
//       length, levels, brightness, noisiness, pitch and (for music) the loop seam of baked WAV or Ogg files
//   murkhold-soundbake tracks SCORE
//       each track's level alone against the whole piece, for balancing the mix
//
// Exit status 0 on success; on any problem one line "file:line: message" on err and status 1.

#include <ostream>
#include <string>
#include <vector>

#include "tools/soundbake/Wav.h"

namespace mh::soundbake {

constexpr int kSampleRate = 44100;

// Renders a source by its kind (.sfx or .score); throws SoundError.
PcmSound BakeSource(const std::string& path);

// The measure command's line for one sound.
std::string DescribeSound(const std::string& name, const PcmSound& sound);

int RunSoundBake(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace mh::soundbake
