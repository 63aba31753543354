#pragma once
// Game time as the components see it. Scaled time (DeltaTime, time) stops when the time scale is 0;
// unscaled values go on, for interface work that must run while the game is paused.

#include <cstdint>

namespace mh {

struct TimeState {
    float deltaTime = 0;           // scaled seconds of this frame
    float unscaledDeltaTime = 0;   // real seconds of this frame
    float smoothDeltaTime = 0;     // a running average of deltaTime
    float fixedDeltaTime = 0.02f;  // physics step
    float timeScale = 1;
    double time = 0;  // scaled seconds since the world started
    double unscaledTime = 0;
    uint64_t frameCount = 0;   // frames begun so far; the first frame is 1
    bool inFixedStep = false;  // DeltaTime answers the fixed step inside FixedUpdate
};

// Reads the current world's clock.
class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float SmoothDeltaTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float TimeScale();
    // 0 stops scaled time, physics and every WaitSeconds; frame-based interface work goes on.
    static void SetTimeScale(float scale);
    static double Now();
    static double UnscaledNow();
    static uint64_t FrameCount();
};

}  // namespace mh
