#pragma once
// Where a frame's input comes from. The frame loop (app/FrameLoop.h) asks every input device, once per
// frame before World::Tick, to write what happened since the last frame into the world's InputState; after
// the frame it tells them what the frame asked of them (text entry, the system pointer shown or not).
//
// Devices: the window's keyboard, mouse, touch screen and gamepads (platform/sdl/SdlInput.h), a script
// (platform/headless/ScriptedInput.h), or nothing (NullInput). Several devices run side by side through
// CombinedInput; each writes its own part of InputState (InputState.h explains how the parts merge), so
// one device letting go never cancels another that still holds.
//
// Devices are used on the main thread only and live longer than the loop that pumps them.

#include <memory>
#include <vector>

namespace mh {

class World;

class InputDevice {
public:
    virtual ~InputDevice() = default;
    // Writes the device's news into world.input() (InputState::BeginFrame has run) and passes on what the
    // system said (the screen's size, the application sent to the background). False once the user asked
    // to quit (the window closed).
    virtual bool Pump(World& world) = 0;
    // After the frame's Tick: the device does what the frame asked (open text entry for a focused field,
    // show or hide the system pointer).
    virtual void AfterFrame(World& /*world*/) {}
};

// No input at all: the world runs on by itself.
class NullInput final : public InputDevice {
public:
    bool Pump(World&) override { return true; }
};

// Several devices as one, pumped in the order given; the frame goes on only while all of them agree.
class CombinedInput final : public InputDevice {
public:
    explicit CombinedInput(std::vector<InputDevice*> devices) : devices_(std::move(devices)) {}
    bool Pump(World& world) override {
        bool goOn = true;
        for (InputDevice* d : devices_)
            goOn = d->Pump(world) && goOn;
        return goOn;
    }
    void AfterFrame(World& world) override {
        for (InputDevice* d : devices_)
            d->AfterFrame(world);
    }

private:
    std::vector<InputDevice*> devices_;
};

}  // namespace mh
