// The game's sound in the window, end to end: the real device set (SDL window and input, the GLES
// renderer, OpenAL) with the wave-file driver as the sound device, a run of the game scene in which the
// player walks out of the entrance through its door, and a look at the written sound: the door must be
// heard when it opens. The run's settings have the music at level 0, so the loudness before and after the
// door opens is the door's alone. scripts/window-smoke.sh runs it under a virtual display:
//
//   ALSOFT_CONF=<a config with drivers=wave and [wave] file=F> murkhold-window-sound --wav F [--seed N]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/FrameLoop.h"
#include "app/GameTypes.h"
#include "flow/GameManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/input/InputDevice.h"
#include "platform/openal/OpenAlAudio.h"
#include "platform/persistence/DataFolder.h"
#include "platform/persistence/SettingsStore.h"
#include "platform/runtime/World.h"
#include "platform/sdl/GlesRenderer.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"
#include "player/Player.h"
#include "rooms/Door.h"
#include "support/DoorRoute.h"

namespace mh {
namespace {

using Clock = std::chrono::steady_clock;

// Walks the player out of the room it starts in: to the doorway's lane inside the room, then through.
class DoorWalker final : public InputDevice {
public:
    bool Pump(World& world) override {
        GameManager* gm = GameManager::Instance();
        Player* player = gm ? gm->GetPlayer() : nullptr;
        if (!player) return true;
        if (!route) route = test::RouteOutOfCurrentRoom(*gm);
        if (!route) return true;
        Vector2 at = player->GetPlayerPosition().xy();
        Vector2 stick = test::SteerTowards(at, reachedInside ? route->beyond : route->inside);
        if (stick == Vector2{} && !reachedInside) {
            reachedInside = true;
            stick = test::SteerTowards(at, route->beyond);
        }
        world.input().SetStick("move", stick, InputSource::Script);
        return true;
    }
    std::optional<test::DoorRoute> route;
    bool reachedInside = false;
};

double Rms(const std::vector<int16_t>& samples, int channels, int rate, double from, double to) {
    size_t first = size_t(std::max(0.0, from) * rate) * size_t(channels);
    size_t last = std::min(samples.size(), size_t(std::max(0.0, to) * rate) * size_t(channels));
    if (last <= first) return 0;
    double sum = 0;
    for (size_t i = first; i < last; ++i)
        sum += double(samples[i]) * double(samples[i]);
    return std::sqrt(sum / double(last - first)) / 32768.0;
}

int Run(const std::string& wavFile, uint64_t seed) {
    std::error_code ec;
    std::filesystem::path data = std::filesystem::temp_directory_path() / "murkhold-window-sound";
    std::filesystem::remove_all(data, ec);
    SetDataFolder(data);
    // The door is measured by loudness before and after it opens; the music would be heard in both.
    SettingsStore::SetInt("musicVolume", 0);
    RegisterGameTypes();
    ConfigureAssetRoots({});

    double doorOpenedAt = -1;  // seconds after the sound device opened
    {
        World world;
        world.SeedRun(seed);
        world.LoadScene("MainGameScene");
        SdlWindow window;
        WindowOptions options;
        options.hidden = true;
        std::string error;
        if (int rc = window.Open(options, error); rc != kWindowOk) {
            std::fprintf(stderr, "window-sound: cannot open the window: %s\n", error.c_str());
            return rc;
        }
        GlesRenderer renderer(window);
        if (!renderer.Init(error)) {
            std::fprintf(stderr, "window-sound: cannot draw: %s\n", error.c_str());
            return 1;
        }
        OpenAlAudio audio;
        Clock::time_point audioOpened = Clock::now();
        if (!audio.hasDevice()) {
            std::fprintf(stderr, "window-sound: no sound device opened (is ALSOFT_CONF set?)\n");
            return 1;
        }
        std::printf("window-sound: sound device %s\n", audio.deviceName().c_str());
        SdlInput windowInput(window);
        DoorWalker walker;
        CombinedInput input({&windowInput, &walker});
        FrameLoop loop(world, input, audio, renderer, FrameTiming{1.f / 60});
        // The sound device plays in real time whatever the frames do, so frames are paced to the clock.
        Clock::time_point start = Clock::now();
        for (int frame = 0; frame < 60 * 30; ++frame) {
            if (!loop.Frame()) break;
            double now = std::chrono::duration<double>(Clock::now() - audioOpened).count();
            if (doorOpenedAt < 0 && walker.route && walker.route->door->isOpen) doorOpenedAt = now;
            if (doorOpenedAt >= 0 && now > doorOpenedAt + 1.5) break;
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667 * (frame + 1)));
        }
        if (doorOpenedAt < 0) {
            std::fprintf(stderr, "window-sound: the player never opened the entrance's door\n");
            return 1;
        }
    }  // the device closes here, and the wave writer finishes its file

    std::ifstream in(wavFile, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto clip = AudioClip::FromWav(bytes, error);
    if (!clip) {
        std::fprintf(stderr, "window-sound: %s: %s\n", wavFile.c_str(), error.c_str());
        return 1;
    }
    int channels = clip->channels(), rate = clip->sampleRate();
    double before = Rms(clip->samples(), channels, rate, doorOpenedAt - 0.6, doorOpenedAt - 0.1);
    double after = Rms(clip->samples(), channels, rate, doorOpenedAt, doorOpenedAt + 0.6);
    std::printf(
        "window-sound: %s: %.1f s of sound; the door opened at %.2f s; level before %.4f, after %.4f\n",
        wavFile.c_str(), clip->length(), doorOpenedAt, before, after);
    bool heard = after > 0.01 && after > 3 * before;
    std::printf("window-sound: the door is %s\n", heard ? "heard  ok" : "NOT heard");
    return heard ? 0 : 1;
}

}  // namespace
}  // namespace mh

int main(int argc, char** argv) {
    std::string wav;
    uint64_t seed = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--wav") wav = argv[i + 1];
        if (a == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    if (wav.empty()) {
        std::fprintf(stderr, "usage: murkhold-window-sound --wav FILE [--seed N]\n");
        return 2;
    }
    return mh::Run(wav, seed);
}
