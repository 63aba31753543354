#pragma once
// Note names: a letter A to G, an optional sharp '#' or flat 'b', and an octave from -1 to 9, in scientific
// pitch notation (C4 is middle C, A4 is 440 Hz), equal temperament.

#include <string_view>

namespace mh::soundbake {

// The MIDI key number of a note name (C4 = 60, A4 = 69); false when the name is not one.
bool NoteKey(std::string_view name, int& key);
bool NoteFrequency(std::string_view name, double& hz);
double KeyFrequency(double key);

}  // namespace mh::soundbake
