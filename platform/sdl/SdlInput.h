#pragma once
// The window's input as a device: keyboard, mouse, touch, text and gamepads, from SDL's events.
//
// What the world sees: screenWidth/screenHeight are the drawable pixels of the game's picture (the window
// less the thin border a whole-number pixel scale leaves, see PixelLayout), and the pointer is in those
// pixels with the origin at the picture's lower-left corner. Keys map by physical position (scancodes),
// so W A S D stay put on any keyboard layout. A press and release inside one frame still shows as a
// press in that frame and a release in the next.
//
// Touch: every finger is its own pointer in InputState's touch list (the interface gives each to the
// control it landed on, so both sticks work at once). SDL's mirroring of touches as a mouse is switched
// off, so a finger is never also the mouse. On phones and tablets the touch screen is the primary device,
// so the on-screen controls show from the start.
//
// Text: SDL's text input runs only while the interface asks for it (a focused text field), which is also
// what opens a phone's on-screen keyboard; typed text goes to InputState::AddTypedText.
//
// Gamepads: any number, plugged in and pulled out while running (SDL's game controller API); they act as
// one pad (sticks from whichever is pushed furthest, buttons from any) whose state goes to
// InputState::SetGamepad; the bindings asset says what its controls do.
//
// The application sent to the background or the window minimised pauses the world
// (World::SetApplicationPaused), and the frame loop then idles instead of spinning.
//
// In a browser (the WebAssembly build) the page does what SDL leaves undone (web/murkhold-library.js): it
// says whether the device has a touch screen (the controls then show from the start), a hidden tab pauses
// the world, the safe area of a phone with a notch becomes World::screenSafeInsets, and a text field
// gives the focus to an HTML input over it, which brings up the phone's keyboard and hands back what is
// typed (as text, backspaces, Return and Escape).

#include <memory>

#include "platform/input/InputDevice.h"

namespace mh {

class SdlWindow;

class SdlInput final : public InputDevice {
public:
    explicit SdlInput(SdlWindow& window);
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    bool Pump(World& world) override;
    void AfterFrame(World& world) override;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace mh
