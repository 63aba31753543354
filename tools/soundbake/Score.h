#pragma once
// A music score (assets/sound/music/*.score): the song's settings, instruments, patterns and tracks.
//
//   tempo 96                  beats (quarter notes) per minute
//   meter 4                   beats per bar (default 4)
//   bars 32                   the loop's length
//   peak -6                   dBFS of the loudest sample (default -6)
//   reverb 0.6 0.4            the shared room: size, damping (0 to 1 each)
//   include kit.inst          instruments and patterns from another file, beside this one
//
//   [instrument bass]         voice parameters (VoiceParser.h); "layer" starts another voice of it
//   wave saw
//   filter lowpass 900 300 0.3
//   env 0.005 0.3 0.6 0.1
//
//   [pattern walk]            notes, see below
//   C2:e C2 G1 Bb1 | C2:q r:h.
//
//   [track bass]
//   instrument bass
//   volume 0.8                pan -0.2           reverb 0.3 (send)    echo 3/4 0.35 0.25 (beats fb mix)
//   @walk x4 ( C2:e Eb2 )x8 |
//
// Notes: NAME[:DURATION][*VELOCITY]. NAME is a pitch (C4, F#3, Bb2), a chord of pitches joined by '+'
// (C3+Eb3+G3), 'r' (rest), 'x' (a hit at the instrument's own pitch, for drums) or '~' (hold the last note
// longer). DURATION is w h q e s t (4 to 1/8 beats), dotted (q.), or beats (3, 1.5, 1/3); left out, the
// previous duration of the same pattern or track applies (q at first). '|' checks that a bar ends there.
// "( ... ) xN" repeats a group, "@name xN" plays a pattern. A track shorter than the loop repeats to fill
// it, if its length divides the loop.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundbake/Echo.h"
#include "tools/soundbake/Reverb.h"
#include "tools/soundbake/SourceText.h"
#include "tools/soundbake/Voice.h"

namespace mh::soundbake {

struct ScoreNote {
    Beats start;
    Beats length;
    std::vector<double> frequencies;  // empty for a hit at the instrument's own pitch
    double velocity = 1;
};

struct Instrument {
    std::string name;
    std::string file;
    int line = 0;
    std::vector<VoiceParams> layers;
};

struct Track {
    std::string name;
    int line = 0;
    size_t instrument = 0;  // into Score::instruments
    double volume = 0.7;
    double pan = 0;
    double reverbSend = 0;
    double echoBeats = 0, echoFeedback = 0, echoMix = 0;
    Beats length;                  // of one pass of its notes, before repeating to fill the loop
    std::vector<ScoreNote> notes;  // over the whole loop
};

struct Score {
    std::string file;
    double tempo = 0;
    int beatsPerBar = 4;
    int bars = 0;
    double peakDb = -6;
    ReverbParams reverb;
    uint64_t seed = 1;
    std::vector<Instrument> instruments;
    std::vector<Track> tracks;

    Beats LoopBeats() const { return Beats(int64_t(bars) * beatsPerBar); }
    double SecondsPerBeat() const { return 60.0 / tempo; }
    double LoopSeconds() const { return LoopBeats().Value() * SecondsPerBeat(); }
};

// Includes are read from beside file.
Score ParseScore(const std::string& text, const std::string& file);
Score LoadScore(const std::string& path);

}  // namespace mh::soundbake
