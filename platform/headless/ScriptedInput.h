#pragma once
// Input from a script (InputScript.h): on each frame the script's events for that frame (counted from 1, as
// the world's frame count during it) are applied. Used by the headless runs and, with --script, beside
// the real devices in the window.

#include "platform/headless/InputScript.h"
#include "platform/input/InputDevice.h"

namespace mh {

class ScriptedInput final : public InputDevice {
public:
    ScriptedInput() = default;
    explicit ScriptedInput(InputScript script) : script_(std::move(script)) {}
    void SetScript(InputScript script) { script_ = std::move(script); }
    const InputScript& script() const { return script_; }

    bool Pump(World& world) override;

private:
    InputScript script_;
};

}  // namespace mh
