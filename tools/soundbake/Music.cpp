/*
 * Renders a score into a stereo loop by laying the tracks out on a buffer longer than the loop and
 * wrapping the excess back to the start. Plan fixes the buffer size, which each track's render and
 * the shared mix buffers then use. Each track is rendered with its echo on a worker thread, and
 * the results are summed into a dry mix and a reverb send. The reverb and offset removal run
 * before the fold, so their tails wrap round too. Peak scaling is a separate last step.
 */
#include "tools/soundbake/Music.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

#include "tools/soundbake/Noise.h"
#include "tools/soundbake/SoundError.h"

namespace mh::soundbake {

namespace {

struct Layout {
    size_t loopFrames = 0;
    size_t totalFrames = 0;  // the loop and the tail that gets folded back
    double secondsPerBeat = 0;
};

size_t FrameAt(double seconds, int sampleRate) {
    return size_t(std::llround(seconds * sampleRate));
}

// Echo time follows the tempo: 0.75 beats at 0.5 s per beat is 0.375 s.
EchoParams TrackEcho(const Track& track, const Score& score) {
    return {track.echoBeats * score.SecondsPerBeat(), track.echoFeedback, track.echoMix};
}

Layout Plan(const Score& score, int sampleRate) {
    Layout layout;
    layout.secondsPerBeat = score.SecondsPerBeat();
    layout.loopFrames = LoopFrames(score, sampleRate);
    // The longest a note can ring past the loop's end, plus the echoes and the room after it.
    double overhang = 0, echoTail = 0;
    bool anyReverb = false;
    for (const Track& track : score.tracks) {
        const Instrument& instrument = score.instruments[track.instrument];
        for (const ScoreNote& note : track.notes) {
            double end = (note.start + note.length).Value() * layout.secondsPerBeat;
            for (const VoiceParams& layer : instrument.layers) {
                double gate = note.length.Value() * layout.secondsPerBeat * layer.legato;
                double ends = note.start.Value() * layout.secondsPerBeat + gate + layer.envelope.release;
                // Ring past the note's own written end: a 0.5 s note with legato 0.9 and a 0.3 s
                // release gives 0.45 + 0.3 - 0.5 = 0.25 s. For notes that end within the loop,
                // this also bounds the ring past the loop's end.
                overhang = std::max(overhang, ends - end);
            }
        }
        echoTail = std::max(echoTail, TrackEcho(track, score).TailSeconds());
        anyReverb = anyReverb || track.reverbSend > 0;
    }
    // The tails add up rather than overlap, because the last release feeds the echo and the last
    // echo feeds the room.
    double tail = overhang + echoTail + (anyReverb ? score.reverb.TailSeconds(sampleRate) : 0) + 0.5;
    // The tail is capped at two loops, so the buffers hold at most three loops even with long
    // echoes on a short score.
    layout.totalFrames = layout.loopFrames + std::min(FrameAt(tail, sampleRate), 2 * layout.loopFrames);
    return layout;
}

// One track, dry and then through its echo, interleaved stereo over the whole layout.
std::vector<float> RenderTrack(const Score& score, size_t index, const Layout& layout, int sampleRate) {
    const Track& track = score.tracks[index];
    const Instrument& instrument = score.instruments[track.instrument];
    std::vector<float> out(layout.totalFrames * 2, 0.f);
    // A note without frequencies still has to sound once per layer; an empty list would skip the
    // pitch loop altogether.
    static const std::vector<double> kOwnPitch = {0};
    for (size_t n = 0; n < track.notes.size(); ++n) {
        const ScoreNote& note = track.notes[n];
        const std::vector<double>& pitches = note.frequencies.empty() ? kOwnPitch : note.frequencies;
        size_t first = FrameAt(note.start.Value() * layout.secondsPerBeat, sampleRate);
        for (size_t p = 0; p < pitches.size(); ++p) {
            for (size_t l = 0; l < instrument.layers.size(); ++l) {
                const VoiceParams& layer = instrument.layers[l];
                NoteOn on;
                on.frequency = pitches[p];
                on.gateSeconds = note.length.Value() * layout.secondsPerBeat * layer.legato;
                on.velocity = note.velocity;
                // Mixes in track, note, pitch and layer, so the seed depends on the note's place
                // in the score and not on which thread renders it. p * 64 + l stays distinct for
                // up to 64 layers.
                on.seed = CombineSeed(CombineSeed(CombineSeed(score.seed, index), n), p * 64 + l);
                std::vector<float> samples = RenderVoice(layer, on, sampleRate);
                // Equal-power pan: a sound moved to one side keeps its loudness.
                double angle = (std::clamp(track.pan + layer.pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
                // The factor of sqrt 2 makes the centre neutral: at pan 0 both gains are 1, while
                // hard left gives about 1.414 and 0.
                float left = float(std::cos(angle) * std::numbers::sqrt2);
                float right = float(std::sin(angle) * std::numbers::sqrt2);
                // Drops whatever would run past the buffer. The inner min stops the unsigned
                // subtraction from wrapping when a note starts beyond the end; count is then 0.
                size_t count =
                    std::min(samples.size(), layout.totalFrames - std::min(first, layout.totalFrames));
                float* at = out.data() + first * 2;
                for (size_t i = 0; i < count; ++i) {
                    at[2 * i] += samples[i] * left;
                    at[2 * i + 1] += samples[i] * right;
                }
            }
        }
    }
    ApplyPingPongEcho(out, TrackEcho(track, score), sampleRate);
    return out;
}

// Takes away any offset the drive and the narrow pulses leave; linear, so the fold stays exact.
void RemoveOffset(std::vector<float>& stereo) {
    // A pole this close to 1 removes only the very lowest frequencies, below roughly 3.5 Hz at
    // 44100 Hz.
    constexpr double kPole = 0.9995;
    double inL = 0, inR = 0, outL = 0, outR = 0;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        double l = stereo[i], r = stereo[i + 1];
        outL = l - inL + kPole * outL;
        outR = r - inR + kPole * outR;
        inL = l, inR = r;
        stereo[i] = float(outL);
        stereo[i + 1] = float(outR);
    }
}

}  // namespace

size_t LoopFrames(const Score& score, int sampleRate) {
    return FrameAt(score.LoopSeconds(), sampleRate);
}

std::vector<float> MixMusic(const Score& score, int sampleRate) {
    const Layout layout = Plan(score, sampleRate);

    // Tracks are independent until they are summed, so they render side by side; the sum is taken in
    // track order, so the result is the same however the threads ran.
    std::vector<std::vector<float>> tracks(score.tracks.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment hands each index to one thread, which writes only that slot. The
        // outer vector keeps its size meanwhile, so no lock is needed.
        for (size_t i; (i = next++) < tracks.size();)
            tracks[i] = RenderTrack(score, i, layout, sampleRate);
    };
    // hardware_concurrency may return 0, hence the lower bound of 1.
    size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, tracks.size());
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does a share of the work itself.
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();

    std::vector<float> dry(layout.totalFrames * 2, 0.f), send(layout.totalFrames * 2, 0.f);
    bool anySend = false;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const Track& track = score.tracks[i];
        // The send is taken after the volume, so turning a track down also quietens its reverb:
        // volume 0.5 with send 0.4 feeds 0.2 to the room.
        float volume = float(track.volume), toRoom = float(track.volume * track.reverbSend);
        anySend = anySend || toRoom > 0;
        for (size_t s = 0; s < dry.size(); ++s) {
            dry[s] += tracks[i][s] * volume;
            send[s] += tracks[i][s] * toRoom;
        }
        // Swapping with an empty vector frees the track's memory at once; clear() would keep the
        // capacity.
        std::vector<float>().swap(tracks[i]);
    }
    if (anySend) {
        std::vector<float> wet = RenderReverb(send, score.reverb, sampleRate);
        for (size_t s = 0; s < dry.size(); ++s)
            dry[s] += wet[s];
    }
    RemoveOffset(dry);

    std::vector<float> loop(layout.loopFrames * 2, 0.f);
    // The loop holds an even number of floats, so the remainder keeps left on left and right on
    // right. With 4 frames, or 8 floats, index 9 wraps to 1, and a tail longer than one loop wraps
    // more than once.
    for (size_t s = 0; s < dry.size(); ++s)
        loop[s % loop.size()] += dry[s];
    return loop;
}

std::vector<float> RenderMusic(const Score& score, int sampleRate) {
    std::vector<float> loop = MixMusic(score, sampleRate);
    // Measured on the folded loop, because the wrapped tail adds to the start and can raise the
    // peak.
    float peak = 0;
    for (float s : loop)
        peak = std::max(peak, std::abs(s));
    if (peak < 1e-6f) throw SoundError(score.file, 0, "the music renders as silence");
    float scale = float(std::pow(10.0, score.peakDb / 20.0)) / peak;
    for (float& s : loop)
        s *= scale;
    return loop;
}

}  // namespace mh::soundbake
