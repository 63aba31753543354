/*
 * Turns one source line, already split into words, into a change of a VoiceParams. ApplyVoiceParam
 * finds the first word in a table that is built once, checks that the parameter suits this use of
 * a voice and that the argument count fits, then runs the row's function, which reads its
 * arguments through Args and stores them. Errors carry the file name and line number. Lines build
 * up on the same voice, so a later line with the same key overwrites what an earlier one stored.
 */
#include "tools/soundbake/VoiceParser.h"

#include <functional>
#include <string_view>

#include "tools/soundbake/Notes.h"
#include "tools/soundbake/SoundError.h"

namespace mh::soundbake {

namespace {

// Both is accepted under either VoiceUse; each of the other two is refused for the opposite use.
enum class Where { Both, EffectOnly, InstrumentOnly };

// The arguments of one line, numbered from 0 after the key. It holds references only, so it must
// not outlive the line and the file name it was made from.
class Args {
public:
    Args(const SourceLine& line, const std::string& file) : line_(line), file_(file) {}

    // The key is not counted: "pulse 0.5" has two words and a count of 1. The line needs at least
    // one word, or the subtraction wraps.
    size_t count() const { return line_.words.size() - 1; }
    // There is no range check here. A row may read argument i only if its minArgs covers it or
    // after it has tested count().
    const std::string& word(size_t i) const { return line_.words[i + 1]; }
    double Number(size_t i, double min, double max, const char* what) const {
        return ParseNumberIn(word(i), min, max, std::string("'") + line_.words[0] + "' " + what, file_,
                             line_.number);
    }
    int Integer(size_t i, int min, int max, const char* what) const {
        return ParseIntegerIn(word(i), min, max, std::string("'") + line_.words[0] + "' " + what, file_,
                              line_.number);
    }
    // Being noreturn, it can end a branch without a dummy value or a return after it.
    [[noreturn]] void Fail(const std::string& message) const {
        throw SoundError(file_, line_.number, message);
    }

private:
    const SourceLine& line_;
    const std::string& file_;
};

// One row of the table. The string views point at literals, which live as long as the program. The
// usage text is quoted when the argument count is outside minArgs to maxArgs.
struct Param {
    std::string_view name;
    size_t minArgs, maxArgs;
    std::string_view usage;
    Where where;
    std::function<void(VoiceParams&, const Args&)> apply;
};

constexpr double kLongest = 30;  // seconds; longer is a typing slip

// The table is made on the first call and shared from then on. Keys must be unique, because the
// lookup stops at the first match.
const std::vector<Param>& Params() {
    static const std::vector<Param> params = {
        {"wave", 1, 1, "KIND", Where::Both,
         [](VoiceParams& v, const Args& a) {
             // The list of kinds in the message is written by hand, so a new wave has to be added
             // there too.
             if (!ParseWave(a.word(0), v.wave))
                 a.Fail("unknown wave '" + a.word(0) +
                        "' (sine square saw triangle noise pink brown hold metal)");
         }},
        {"pulse", 1, 1, "WIDTH", Where::Both,
         [](VoiceParams& v, const Args& a) { v.pulseWidth = a.Number(0, 0.01, 0.99, "width"); }},
        {"freq", 1, 1, "HZ|NOTE", Where::Both,
         [](VoiceParams& v, const Args& a) {
             double hz = 0;
             // The first character picks the reading: "A3" is a note name, "220" and a lower-case
             // "a3" go to the number parser. An empty word counts as '\0' and goes there as well.
             char first = a.word(0).empty() ? '\0' : a.word(0)[0];
             if (first >= 'A' && first <= 'Z') {
                 if (!NoteFrequency(a.word(0), hz)) a.Fail("bad note name '" + a.word(0) + "'");
             } else {
                 hz = a.Number(0, 1, 20000, "frequency");
             }
             // Once set, this wins over the played note's frequency in RenderVoice; transpose and
             // detune still apply on top.
             v.frequency = hz;
         }},
        {"transpose", 1, 1, "SEMITONES", Where::Both,
         [](VoiceParams& v, const Args& a) { v.transpose = a.Number(0, -48, 48, "semitones"); }},
        {"detune", 1, 1, "CENTS", Where::Both,
         [](VoiceParams& v, const Args& a) { v.detuneCents = a.Number(0, -100, 100, "cents"); }},
        {"slide", 3, 3, "FROM TO SECONDS", Where::Both,
         [](VoiceParams& v, const Args& a) {
             // Both multipliers must stay above zero, because the glide is a power of their ratio.
             // "slide 4 1 0.05" at 44100 Hz takes 2205 samples, each multiplying by 0.25 to the
             // power 1/2205.
             v.slideFrom = a.Number(0, 0.01, 100, "start multiplier");
             v.slideTo = a.Number(1, 0.01, 100, "end multiplier");
             v.slideTime = a.Number(2, 0, kLongest, "time");
         }},
        {"vibrato", 2, 3, "RATE DEPTH [DELAY]", Where::Both,
         [](VoiceParams& v, const Args& a) {
             v.vibratoRate = a.Number(0, 0, 200, "rate");
             v.vibratoDepth = a.Number(1, 0, 24, "depth");
             if (a.count() > 2) v.vibratoDelay = a.Number(2, 0, kLongest, "delay");
         }},
        {"env", 4, 4, "ATTACK DECAY SUSTAIN RELEASE", Where::Both,
         [](VoiceParams& v, const Args& a) {
             v.envelope.attack = a.Number(0, 0, kLongest, "attack");
             v.envelope.decay = a.Number(1, 0, kLongest, "decay");
             // Sustain is a level and not a time, hence its own limit of 1.
             v.envelope.sustain = a.Number(2, 0, 1, "sustain");
             v.envelope.release = a.Number(3, 0, kLongest, "release");
         }},
        {"filter", 2, 4, "KIND CUTOFF [TO SECONDS]", Where::Both,
         [](VoiceParams& v, const Args& a) {
             if (!ParseFilterKind(a.word(0), v.filter))
                 a.Fail("unknown filter '" + a.word(0) + "' (lowpass highpass bandpass lowpass1 highpass1)");
             // The row allows two to four arguments, so three would pass the general count check
             // and must be refused here.
             if (a.count() == 3) a.Fail("'filter' sweep needs both TO and SECONDS");
             // Equal ends and no time mean a cutoff that stands still. Resetting them also clears
             // a sweep left by an earlier filter line.
             v.cutoffFrom = v.cutoffTo = a.Number(1, 10, 20000, "cutoff");
             v.cutoffTime = 0;
             if (a.count() == 4) {
                 v.cutoffTo = a.Number(2, 10, 20000, "end cutoff");
                 v.cutoffTime = a.Number(3, 0, kLongest, "sweep time");
             }
         }},
        {"resonance", 1, 1, "Q", Where::Both,
         [](VoiceParams& v, const Args& a) { v.resonance = a.Number(0, 0.1, 30, "Q"); }},
        {"fm", 2, 3, "RATIO INDEX [DECAY]", Where::Both,
         [](VoiceParams& v, const Args& a) {
             v.fmRatio = a.Number(0, 0.01, 32, "ratio");
             v.fmIndex = a.Number(1, 0, 50, "index");
             // A decay of 0 keeps the index constant, as RenderVoice then multiplies it by 1 per
             // sample.
             v.fmDecay = a.count() > 2 ? a.Number(2, 0, kLongest, "decay") : 0;
         }},
        {"tremolo", 2, 2, "RATE DEPTH", Where::Both,
         [](VoiceParams& v, const Args& a) {
             v.tremoloRate = a.Number(0, 0, 200, "rate");
             v.tremoloDepth = a.Number(1, 0, 1, "depth");
         }},
        {"drive", 1, 1, "AMOUNT", Where::Both,
         [](VoiceParams& v, const Args& a) { v.drive = a.Number(0, 0, 50, "amount"); }},
        {"crush", 1, 2, "BITS [HOLD]", Where::Both,
         [](VoiceParams& v, const Args& a) {
             // With 4 bits RenderVoice rounds to steps of 1/8. Zero bits turns the rounding off,
             // but a hold above 1 still works: "crush 0 4" repeats every fourth sample.
             v.crushBits = a.Integer(0, 0, 16, "bits");
             // The hold must be at least 1, since RenderVoice takes the sample number modulo it.
             v.crushHold = a.count() > 1 ? a.Integer(1, 1, 64, "hold") : 1;
         }},
        {"gain", 1, 1, "LEVEL", Where::Both,
         [](VoiceParams& v, const Args& a) { v.gain = a.Number(0, 0, 10, "level"); }},
        {"start", 1, 1, "SECONDS", Where::EffectOnly,
         [](VoiceParams& v, const Args& a) { v.start = a.Number(0, 0, kLongest, "time"); }},
        {"gate", 1, 1, "SECONDS", Where::EffectOnly,
         [](VoiceParams& v, const Args& a) { v.gate = a.Number(0, 0, kLongest, "time"); }},
        {"repeat", 2, 4, "COUNT INTERVAL [SEMITONES [GAIN]]", Where::EffectOnly,
         [](VoiceParams& v, const Args& a) {
             v.repeatCount = a.Integer(0, 1, 64, "count");
             v.repeatInterval = a.Number(1, 0, 10, "interval");
             v.repeatStepSemitones = a.count() > 2 ? a.Number(2, -24, 24, "semitones") : 0;
             v.repeatGainFactor = a.count() > 3 ? a.Number(3, 0, 2, "gain") : 1;
         }},
        {"scatter", 1, 2, "SECONDS [SEMITONES]", Where::EffectOnly,
         [](VoiceParams& v, const Args& a) {
             v.scatterTime = a.Number(0, 0, 10, "time");
             v.scatterSemitones = a.count() > 1 ? a.Number(1, 0, 24, "semitones") : 0;
         }},
        {"legato", 1, 1, "SHARE", Where::InstrumentOnly,
         [](VoiceParams& v, const Args& a) { v.legato = a.Number(0, 0.05, 4, "share"); }},
        {"pan", 1, 1, "POSITION", Where::InstrumentOnly,
         [](VoiceParams& v, const Args& a) { v.pan = a.Number(0, -1, 1, "position"); }},
    };
    return params;
}

}  // namespace

bool ApplyVoiceParam(VoiceParams& voice, const SourceLine& line, VoiceUse use, const std::string& file) {
    const std::string& key = line.words[0];
    for (const Param& p : Params()) {
        if (p.name != key) continue;
        Args args(line, file);
        // The use is tested before the count, so a misplaced key is reported as misplaced even if
        // its arguments are wrong too.
        if (p.where == Where::EffectOnly && use == VoiceUse::Instrument)
            args.Fail("'" + key + "' belongs to sound effect voices, not to music instruments");
        if (p.where == Where::InstrumentOnly && use == VoiceUse::Effect)
            args.Fail("'" + key + "' belongs to music instruments, not to sound effect voices");
        // The rows rely on this check when they read words without testing the count.
        if (args.count() < p.minArgs || args.count() > p.maxArgs)
            args.Fail("'" + key + "' takes " + std::string(p.usage));
        p.apply(voice, args);
        return true;
    }
    return false;
}

}  // namespace mh::soundbake
