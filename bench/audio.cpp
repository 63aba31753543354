// A busy moment of sound: 32 sources playing the game's baked effects over each other (each starts again
// as soon as it ends, so new voices keep arriving the way gunfire does) and one streaming music track,
// on OpenAL Soft's null device. One iteration is one 60 Hz frame: World::Tick, which advances every
// source, then OpenAlAudio::Update, which mirrors them into the device and refills the music's queue.
// Reported as CPU time per frame; the device's own mixing runs on its thread and is not in the figure.
//
// The music queue refills as fast as the device plays it, that is on the wall clock, so a loop of frames
// run back to back almost never decodes. BM_AudioFrameRealTime therefore waits out each 60 Hz frame (the
// wait is not counted), and its figure carries the Vorbis decoding a real frame pays; BM_AudioFrame runs
// flat out and shows the cost of mirroring the sources alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/GameTypes.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/openal/OpenAlAudio.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace {

using namespace mh;

constexpr int kEffectSources = 32;
constexpr float kFrame = 1.f / 60;

// Asset paths of every baked effect, in name order so each run plays the same mix.
std::vector<std::string> EffectClipPaths() {
    std::vector<std::string> paths;
    std::filesystem::path folder = std::filesystem::path(MURKHOLD_BAKED_ASSETS) / "baked/audio/effects";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".wav")
            paths.push_back("baked/audio/effects/" + entry.path().filename().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The music clip: an Ogg track streams, so it is the case worth measuring; a WAV stands in without one.
std::string MusicClipPath() {
    std::filesystem::path folder = std::filesystem::path(MURKHOLD_BAKED_ASSETS) / "baked/audio/music";
    std::vector<std::string> oggs, wavs;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string path = "baked/audio/music/" + entry.path().filename().string();
        if (entry.path().extension() == ".ogg") oggs.push_back(path);
        if (entry.path().extension() == ".wav") wavs.push_back(path);
    }
    std::sort(oggs.begin(), oggs.end());
    std::sort(wavs.begin(), wavs.end());
    if (!oggs.empty()) return oggs.front();
    return wavs.empty() ? std::string() : wavs.front();
}

struct Scene {
    World world;
    std::unique_ptr<OpenAlAudio> audio;
    std::vector<AudioSource*> effects;
    AudioSource* music = nullptr;

    bool Build(std::string& error) {
        std::vector<const AudioClip*> clips;
        for (const std::string& path : EffectClipPaths())
            if (const AudioClip* clip = Assets::Load<AudioClip>(path)) clips.push_back(clip);
        if (clips.empty()) {
            error = "no effect clip loads from <build>/assets/baked/audio/effects/";
            return false;
        }
        std::string musicPath = MusicClipPath();
        const AudioClip* track = musicPath.empty() ? nullptr : Assets::Load<AudioClip>(musicPath);
        if (!track) {
            error = "no music clip loads from assets/baked/audio/music/";
            return false;
        }
        static bool said = false;
        if (!said)
            std::printf("audio bench: %zu effect clips, music %s (%s)\n", clips.size(), musicPath.c_str(),
                        track->streaming() ? "streaming" : "decoded");
        said = true;

        audio = std::make_unique<OpenAlAudio>();
        if (!audio->hasDevice()) {
            error = "OpenAL's null device did not open";
            return false;
        }
        for (int i = 0; i < kEffectSources; ++i) {
            auto* source = world.CreateEntity("Effect")->AddComponent<AudioSource>();
            source->clip = clips[size_t(i) % clips.size()];
            source->outputAudioMixerGroup = "Sounds";
            source->pitch = 0.9f + 0.05f * float(i % 5);
            effects.push_back(source);
        }
        music = world.CreateEntity("Music")->AddComponent<AudioSource>();
        music->clip = track;
        music->loop = true;
        music->outputAudioMixerGroup = "Music";
        world.Tick(kFrame);  // every Start out of the way
        music->Play();
        // Staggered starts, two frames apart, so the effects overlap at different points of their clips.
        for (int f = 0; f < 2 * kEffectSources; ++f) {
            if (f % 2 == 0) effects[size_t(f / 2)]->Play();
            Frame();
        }
        return true;
    }

    void Frame() {
        world.Tick(kFrame);
        for (AudioSource* source : effects)
            if (!source->isPlaying()) source->Play();
        audio->Update(world);
    }
};

void Report(benchmark::State& state, Scene& scene) {
    state.counters["voices"] = double(scene.audio->voiceCount());
    state.counters["music_queued"] = double(scene.audio->Query(*scene.music).queuedBuffers);
}

void BM_AudioFrame(benchmark::State& state) {
    Scene scene;
    std::string error;
    if (!scene.Build(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        scene.Frame();
    Report(state, scene);
}
BENCHMARK(BM_AudioFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AudioFrameRealTime(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Scene scene;
    std::string error;
    if (!scene.Build(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
    auto next = Clock::now() + frame;
    for (auto _ : state) {
        scene.Frame();
        state.PauseTiming();
        std::this_thread::sleep_until(next);
        next += frame;
        state.ResumeTiming();
    }
    Report(state, scene);
}
// Ten seconds of play: forty refills of the music queue.
BENCHMARK(BM_AudioFrameRealTime)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

int main(int argc, char** argv) {
    // Before any device opens: the null device mixes like a real one and plays nothing.
    setenv("ALSOFT_DRIVERS", "null", 1);
    mh::Log::SetQuiet(true);
    mh::RegisterGameTypes();
    mh::ConfigureAssetRoots();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
