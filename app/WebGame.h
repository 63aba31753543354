#pragma once
// The game running in a browser page (app/WebMain.cpp): the world and the devices, on the heap for as long
// as the page, and read by the page's probe (web/PageProbe.cpp).

#include <cstdint>
#include <memory>
#include <optional>

#include "app/FrameLoop.h"
#include "platform/ads-standin/StandinAdsSdk.h"
#include "platform/openal/OpenAlAudio.h"
#include "platform/runtime/World.h"
#include "platform/sdl/GlesRenderer.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"

namespace mh {

struct WebGame {
    // Before the world, so it outlives the advertisement manager the world holds.
    std::optional<StandinAdsSdk> adsSdk;
    World world;  // the devices go before the world they mirror
    SdlWindow window;
    std::unique_ptr<GlesRenderer> renderer;
    std::unique_ptr<OpenAlAudio> audio;
    std::unique_ptr<SdlInput> input;
    std::unique_ptr<FrameLoop> loop;
    uint64_t frames = 0;  // run so far
};

// Null before the first frame and after the game has ended.
WebGame* RunningWebGame();
// How much of a music package (0 the main menu's track, 1 every other) has arrived: 0 … 1, below 0 when
// it could not be fetched.
double WebMusicProgress(int package);
// Sets up the page's probe in the world's persistent scene (web/PageProbe.cpp).
void AttachPageProbe(World& world);

}  // namespace mh
