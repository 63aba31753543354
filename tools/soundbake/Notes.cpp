/*
 * Turns note names into key numbers and key numbers into frequencies. NoteFrequency chains the two
 * steps, and the out parameters are written only on success.
 */
#include "tools/soundbake/Notes.h"

#include <cmath>

namespace mh::soundbake {

bool NoteKey(std::string_view name, int& key) {
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return false;
    int semitone = kSemitones[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#') {
        ++semitone, ++at;
    } else if (name[at] == 'b') {
        --semitone, ++at;
    }
    std::string_view octaveText = name.substr(at);
    int octave = 0;
    if (octaveText == "-1") {
        octave = -1;
    } else if (octaveText.size() == 1 && octaveText[0] >= '0' && octaveText[0] <= '9') {
        octave = octaveText[0] - '0';
    } else {
        return false;
    }
    // C4 gives 12 * 5 + 0 = 60. The octave belongs to the letter, so Cb4 is 59 and B#4 is 72; Cb-1
    // comes out as -1.
    key = 12 * (octave + 1) + semitone;
    return true;
}

double KeyFrequency(double key) {
    return 440.0 * std::exp2((key - 69.0) / 12.0);
}

bool NoteFrequency(std::string_view name, double& hz) {
    int key = 0;
    if (!NoteKey(name, key)) return false;
    hz = KeyFrequency(key);
    return true;
}

}  // namespace mh::soundbake
