#pragma once
// One voice: an oscillator shaped by pitch movement, a filter, an envelope and colouring, rendered as one
// note. A sound effect is a handful of voices; a music instrument is one or more voices (layers) played
// per note.

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/soundbake/Envelope.h"
#include "tools/soundbake/Filter.h"
#include "tools/soundbake/Oscillator.h"

namespace mh::soundbake {

struct VoiceParams {
    Wave wave = Wave::Sine;
    double pulseWidth = 0.5;
    std::optional<double> frequency;  // a fixed pitch in Hz; without it a music note gives the pitch
    double transpose = 0;             // semitones
    double detuneCents = 0;

    // Pitch multiplier gliding from slideFrom to slideTo over slideTime seconds, evenly in octaves.
    double slideFrom = 1, slideTo = 1, slideTime = 0;
    double vibratoRate = 0, vibratoDepth = 0, vibratoDelay = 0;  // Hz, semitones, seconds

    AdsrTimes envelope;

    FilterKind filter = FilterKind::None;
    double cutoffFrom = 1000, cutoffTo = 1000, cutoffTime = 0;  // Hz, Hz, seconds; swept evenly in octaves
    double resonance = 0.707;

    double fmRatio = 0, fmIndex = 0, fmDecay = 0;  // modulator pitch ratio, depth, seconds to fall by e
    double tremoloRate = 0, tremoloDepth = 0;      // Hz, 0 to 1
    double drive = 0;                              // 0 is clean; higher saturates harder
    int crushBits = 0;                             // 0 is off
    int crushHold = 1;                             // keep each sample this many samples
    double gain = 1;

    // Sound effects only: when the voice starts, how long its gate stays open (attack + decay when not
    // given), and repeats of it.
    double start = 0;
    std::optional<double> gate;
    int repeatCount = 1;
    double repeatInterval = 0, repeatStepSemitones = 0, repeatGainFactor = 1;
    // Repeats land up to scatterTime late and up to scatterSemitones off pitch either way, at random, so a
    // shower of splinters does not tick like a clock.
    double scatterTime = 0, scatterSemitones = 0;

    // Music only: the gate as a share of the note's length, and a pan offset for this layer.
    double legato = 1;
    double pan = 0;
};

struct NoteOn {
    double frequency = 440;  // of the note; the voice's own frequency takes precedence
    double gateSeconds = 0.2;
    double velocity = 1;
    uint64_t seed = 1;
};

// The voice's samples from its start until its release has ended, unscaled beyond gain and velocity.
std::vector<float> RenderVoice(const VoiceParams& voice, const NoteOn& note, int sampleRate);

}  // namespace mh::soundbake
