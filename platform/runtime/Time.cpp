/*
 * Each call reads or changes the clock of whichever world is current at that moment; World::Tick
 * advances it.
 */
#include "platform/runtime/Time.h"

#include "platform/runtime/World.h"

namespace mh {

namespace {
TimeState& T() {
    return World::Current().time();
}
}  // namespace

float Time::DeltaTime() {
    // During FixedUpdate and the physics step that follows, this gives the fixed step instead of
    // the frame's time.
    return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime;
}
float Time::UnscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
float Time::SmoothDeltaTime() {
    return T().smoothDeltaTime;
}
float Time::FixedDeltaTime() {
    return T().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    // Zero or less is ignored and the old step stays.
    if (seconds > 0) T().fixedDeltaTime = seconds;
}
float Time::TimeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float scale) {
    // Negative scales become 0, so scaled time can stop but not run backwards.
    T().timeScale = scale < 0 ? 0 : scale;
}
double Time::Now() {
    return T().time;
}
double Time::UnscaledNow() {
    return T().unscaledTime;
}
uint64_t Time::FrameCount() {
    return T().frameCount;
}

}  // namespace mh
