/*
 * Turns effect text into settings and voices, then renders those to one mono buffer. Parsing
 * treats lines before the first voice header as settings for the whole sound and later ones as
 * parameters of the latest voice. Rendering sums each voice's repeats, then runs echo, room and a
 * low-cut filter in that order, since each works on the result of the one before. Peak
 * measurement, trimming and scaling come last.
 */
#include "tools/soundbake/Effect.h"

#include <algorithm>
#include <cmath>

#include "tools/soundbake/Noise.h"
#include "tools/soundbake/SoundError.h"
#include "tools/soundbake/SourceText.h"
#include "tools/soundbake/VoiceParser.h"

namespace mh::soundbake {

namespace {

// Where a sound with no set length ends: once it stays below this share of its peak (-70 dB).
constexpr double kTailFloor = 3.2e-4;
constexpr double kEndFadeSeconds = 0.004;
constexpr double kLowestHz = 30;

}  // namespace

EffectSource ParseEffect(const std::string& text, const std::string& file) {
    EffectSource effect;
    effect.file = file;
    EffectSource::NamedVoice* voice = nullptr;
    for (const SourceLine& line : SplitLines(text)) {
        std::string kind, name;
        if (ParseSectionHeader(line, file, kind, name)) {
            if (kind != "voice")
                throw SoundError(file, line.number,
                                 "unknown section [" + kind + "]: a sound effect has [voice NAME]");
            for (const auto& v : effect.voices)
                if (v.name == name)
                    throw SoundError(file, line.number, "a second voice named '" + name + "'");
            effect.voices.push_back({name, line.number, {}});
            // Adding a voice may move the vector's storage, so this pointer is taken afresh after
            // each push_back.
            voice = &effect.voices.back();
            continue;
        }
        const std::string& key = line.words[0];
        if (voice) {
            // Once a voice is open, whole-sound settings such as 'peak' are no longer recognised
            // here; each line goes to the voice parser.
            if (!ApplyVoiceParam(voice->params, line, VoiceUse::Effect, file))
                throw SoundError(file, line.number, "unknown parameter '" + key + "'");
            continue;
        }
        // n leaves out the key itself: 'echo 0.09 0.3 0.25' has four words and passes need(3).
        auto need = [&](size_t n, const char* usage) {
            if (line.words.size() != n + 1)
                throw SoundError(file, line.number, "'" + key + "' takes " + usage);
        };
        if (key == "peak") {
            need(1, "DBFS");
            effect.peakDb = ParseNumberIn(line.words[1], -40, 0, "'peak'", file, line.number);
        } else if (key == "length") {
            need(1, "SECONDS");
            effect.length = ParseNumberIn(line.words[1], 0.01, 30, "'length'", file, line.number);
        } else if (key == "echo") {
            need(3, "SECONDS FEEDBACK MIX");
            effect.echo.delaySeconds =
                ParseNumberIn(line.words[1], 0.001, 5, "'echo' delay", file, line.number);
            effect.echo.feedback =
                ParseNumberIn(line.words[2], 0, 0.95, "'echo' feedback", file, line.number);
            effect.echo.mix = ParseNumberIn(line.words[3], 0, 2, "'echo' mix", file, line.number);
        } else if (key == "room") {
            need(3, "SIZE DAMPING MIX");
            effect.room.size = ParseNumberIn(line.words[1], 0, 1, "'room' size", file, line.number);
            effect.room.damping = ParseNumberIn(line.words[2], 0, 1, "'room' damping", file, line.number);
            effect.roomMix = ParseNumberIn(line.words[3], 0, 2, "'room' mix", file, line.number);
        } else if (key == "seed") {
            need(1, "NUMBER");
            effect.seed = uint64_t(ParseIntegerIn(line.words[1], 0, 1 << 30, "'seed'", file, line.number));
        } else {
            throw SoundError(file, line.number,
                             "unknown parameter '" + key +
                                 "' (before the first [voice NAME]: peak echo room length seed)");
        }
    }
    if (effect.voices.empty()) throw SoundError(file, 0, "no voices: add a [voice NAME] section");
    // Checked only after the last line, because 'wave' and 'freq' may come in either order within
    // a section.
    for (const auto& v : effect.voices) {
        if (WaveHasPitch(v.params.wave) && !v.params.frequency)
            throw SoundError(file, v.line, "voice '" + v.name + "' needs a pitch: add 'freq'");
    }
    return effect;
}

EffectSource LoadEffect(const std::string& path) {
    return ParseEffect(ReadSourceFile(path), path);
}

std::vector<float> RenderEffect(const EffectSource& effect, int sampleRate) {
    std::vector<float> mix;
    for (size_t vi = 0; vi < effect.voices.size(); ++vi) {
        const VoiceParams& base = effect.voices[vi].params;
        // Scatter draws come from a generator of their own per voice, seeded apart from the note
        // seeds below.
        Noise scatter(CombineSeed(effect.seed, 7919 + vi));
        for (int r = 0; r < base.repeatCount; ++r) {
            VoiceParams v = base;
            // Maps a draw from -1..1 onto 0..scatterTime, so scatter delays a repeat but doesn't
            // bring it forward. The first strike stays exact. Time is drawn before pitch; swapping
            // the two would change how existing seeds sound.
            double late = r > 0 ? base.scatterTime * 0.5 * (scatter.Next() + 1.0) : 0;
            double off = r > 0 ? base.scatterSemitones * scatter.Next() : 0;
            // Steps build up from the base voice: with a step of 2 semitones and a gain factor of
            // 0.5, repeat 3 is 6 semitones up at 0.125 of the gain, before scatter.
            v.transpose += r * base.repeatStepSemitones + off;
            v.gain *= std::pow(base.repeatGainFactor, r);
            NoteOn note;
            // ParseEffect has already rejected pitched waves without a frequency, so for parsed
            // effects the fallback reaches only unpitched ones.
            note.frequency = base.frequency.value_or(440);
            // Without a set gate, the release starts just as the decay reaches the sustain level.
            note.gateSeconds = base.gate.value_or(base.envelope.attack + base.envelope.decay);
            note.seed = CombineSeed(effect.seed, vi * 1000 + size_t(r));
            std::vector<float> samples = RenderVoice(v, note, sampleRate);
            // A start of 0.1 s, an interval of 0.05 s and r = 2 land at 0.2 s, sample 8820 at
            // 44100 Hz. Overlapping repeats add up, and the buffer grows to fit the furthest end.
            size_t at = size_t(std::llround((base.start + r * base.repeatInterval + late) * sampleRate));
            if (mix.size() < at + samples.size()) mix.resize(at + samples.size(), 0.f);
            for (size_t i = 0; i < samples.size(); ++i)
                mix[at + i] += samples[i];
        }
    }
    if (effect.echo.enabled()) {
        // ApplyEcho doesn't lengthen the buffer, so silence for the repeats has to be added first.
        mix.resize(mix.size() + size_t(effect.echo.TailSeconds() * sampleRate), 0.f);
        ApplyEcho(mix, effect.echo, sampleRate);
    }
    if (effect.roomMix > 0) {
        mix.resize(mix.size() + size_t(effect.room.TailSeconds(sampleRate) * sampleRate), 0.f);
        std::vector<float> stereo(mix.size() * 2);
        for (size_t i = 0; i < mix.size(); ++i)
            stereo[2 * i] = stereo[2 * i + 1] = mix[i];
        std::vector<float> wet = RenderReverb(stereo, effect.room, sampleRate);
        // Both sides of the room, so a mono sound gets the whole of it.
        for (size_t i = 0; i < mix.size(); ++i)
            mix[i] += float(effect.roomMix) * 0.5f * (wet[2 * i] + wet[2 * i + 1]);
    }

    // Below this nothing is heard, not even on good speakers, yet it would eat the headroom; brown noise
    // and drive put plenty there.
    Filter rumble(FilterKind::HighPass, 0.707, sampleRate);
    rumble.SetCutoff(kLowestHz);
    // Must run before the peak is measured, because removing the lows changes the peak.
    for (float& s : mix)
        s = rumble.Process(s);

    float peak = 0;
    for (float s : mix)
        peak = std::max(peak, std::abs(s));
    // Also keeps the scale below from dividing by almost zero.
    if (peak < 1e-6f) throw SoundError(effect.file, 0, "the sound renders as silence");

    size_t length = mix.size();
    bool cut = false;
    // A set length either cuts the sound or pads it with silence.
    if (effect.length) {
        length = size_t(std::llround(*effect.length * sampleRate));
        cut = length < mix.size();
    } else {
        float floor = float(kTailFloor) * peak;
        // Walks back to the last sample at or above the floor; a peak of 0.5 gives a floor of
        // 0.00016. The peak sample itself stops the loop, so length can't reach 0. About 10 ms is
        // then given back for the fade to work in.
        while (length > 0 && std::abs(mix[length - 1]) < floor)
            --length;
        cut = length < mix.size();
        length = std::min(mix.size(), length + size_t(0.01 * sampleRate));
    }
    mix.resize(length, 0.f);
    if (cut) {
        // The quarter cap keeps the fade from swallowing very short sounds: 441 samples at 44100
        // Hz fade over 110 rather than 176. The loop runs backwards from the end, so the last
        // sample becomes exactly 0.
        size_t fade = std::min(length / 4, size_t(kEndFadeSeconds * sampleRate));
        for (size_t i = 0; i < fade; ++i)
            mix[length - 1 - i] *= float(i) / float(fade);
    }

    // Decibels to amplitude: -3 gives about 0.708, so a measured peak of 2 makes the scale about
    // 0.354.
    float scale = float(std::pow(10.0, effect.peakDb / 20.0)) / peak;
    for (float& s : mix)
        s *= scale;
    return mix;
}

}  // namespace mh::soundbake
