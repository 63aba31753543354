/*
 * Turns bindings written as names into button and stick values for a frame. Problems lists the
 * names that match nothing, while Apply reads held keys, mouse and pad from an InputState and
 * writes the results back into the same object under three separate sources. Apply goes through
 * Resolve, which translates the names on its first call and keeps the result in resolved_, so
 * later changes to actions or sticks do not reach it. Problems works on the names themselves and
 * leaves that cache alone.
 */
#include "platform/input/InputBindings.h"

#include <cmath>

namespace mh {

void ActionBinding::Fields(FieldVisitor& v) {
    v("action", action);
    v("keys", keys);
    v("mouse", mouse);
    v("wheel", wheel);
    v("pad", pad);
}

void StickBinding::Fields(FieldVisitor& v) {
    v("stick", stick);
    v("up", up);
    v("down", down);
    v("left", left);
    v("right", right);
    v("pad", pad);
    v("dpad", dpad);
}

void InputBindings::Fields(FieldVisitor& v) {
    v("actions", actions);
    v("sticks", sticks);
}

namespace {

// Keeps the order of the names and any duplicates, which do no harm because AnyHeld stops at the
// first held key. Passing null for unknown drops bad names silently, as Resolve does; Problems
// passes a list to collect them.
std::vector<Key> KeysNamed(const std::vector<std::string>& names, std::vector<std::string>* unknown) {
    std::vector<Key> keys;
    for (const std::string& n : names) {
        Key k = KeyFromName(n);
        if (k != Key::None)
            keys.push_back(k);
        else if (unknown)
            unknown->push_back("key " + n);
    }
    return keys;
}

bool AnyHeld(const InputState& input, const std::vector<Key>& keys) {
    for (Key k : keys)
        if (input.GetKey(k)) return true;
    return false;
}

// 0 covers both an empty name and a misspelt one, so Problems has to test for empty before it
// reports a stick.
int StickSide(const std::string& name) {
    return name == "left" ? 1 : name == "right" ? 2 : 0;
}

}  // namespace

std::vector<std::string> InputBindings::Problems() const {
    std::vector<std::string> problems;
    for (const ActionBinding& a : actions) {
        std::vector<std::string> unknown;
        KeysNamed(a.keys, &unknown);
        for (int m : a.mouse)
            if (m < 0 || m >= kMouseButtonCount) unknown.push_back("mouse button " + std::to_string(m));
        if (!a.wheel.empty() && a.wheel != "up" && a.wheel != "down") unknown.push_back("wheel " + a.wheel);
        for (const std::string& p : a.pad)
            if (PadButtonFromName(p) == PadButton::Count && p != "LeftTrigger" && p != "RightTrigger")
                unknown.push_back("pad control " + p);
        if (a.action.empty()) unknown.push_back("an entry without an action");
        // For action "roll" with key "Spcae" and mouse button -1 this adds "action roll: unknown
        // key Spcae" and "action roll: unknown mouse button -1".
        for (const std::string& u : unknown)
            problems.push_back("action " + a.action + ": unknown " + u);
    }
    for (const StickBinding& s : sticks) {
        std::vector<std::string> unknown;
        for (const auto* side : {&s.up, &s.down, &s.left, &s.right})
            KeysNamed(*side, &unknown);
        if (!s.pad.empty() && StickSide(s.pad) == 0) unknown.push_back("pad stick " + s.pad);
        for (const std::string& u : unknown)
            problems.push_back("stick " + s.stick + ": unknown " + u);
    }
    return problems;
}

const InputBindings::Resolved& InputBindings::Resolve() const {
    // The reference returned points into this object and lives only as long as it does. The cache
    // is filled without a lock, so the first call must not race with another.
    if (resolved_.done) return resolved_;
    for (const ActionBinding& a : actions) {
        Resolved::Action r;
        r.name = a.action;
        r.keys = KeysNamed(a.keys, nullptr);
        for (int m : a.mouse)
            if (m >= 0 && m < kMouseButtonCount) r.mouse.push_back(m);
        r.wheel = a.wheel == "up" ? 1 : a.wheel == "down" ? -1 : 0;
        for (const std::string& p : a.pad) {
            // Triggers are analogue values that Apply compares with kTriggerPressed, so they
            // become flags and are matched before the button lookup.
            if (p == "LeftTrigger") {
                r.leftTrigger = true;
            } else if (p == "RightTrigger") {
                r.rightTrigger = true;
            } else if (PadButton b = PadButtonFromName(p); b != PadButton::Count) {
                r.padButtons.push_back(b);
            }
        }
        resolved_.actions.push_back(std::move(r));
    }
    for (const StickBinding& s : sticks) {
        Resolved::Stick r;
        r.name = s.stick;
        r.up = KeysNamed(s.up, nullptr);
        r.down = KeysNamed(s.down, nullptr);
        r.left = KeysNamed(s.left, nullptr);
        r.right = KeysNamed(s.right, nullptr);
        r.pad = StickSide(s.pad);
        r.dpad = s.dpad;
        resolved_.sticks.push_back(std::move(r));
    }
    resolved_.done = true;
    return resolved_;
}

void InputBindings::Apply(InputState& input) const {
    const Resolved& r = Resolve();
    const GamepadState& pad = input.gamepad();
    Vector2 wheel = input.wheelDelta();
    for (const Resolved::Action& a : r.actions) {
        // Each source is written even when nothing is held, because the false is what releases
        // last frame's press.
        input.SetButton(a.name, AnyHeld(input, a.keys), InputSource::Keyboard);
        // Only the direction of the turn counts, not its size: with wheel "up", a y of 0.5 and one
        // of 3 both press the action once.
        bool mouse = (a.wheel > 0 && wheel.y > 0) || (a.wheel < 0 && wheel.y < 0);
        for (int b : a.mouse)
            mouse = mouse || input.GetMouseButton(b);
        input.SetButton(a.name, mouse, InputSource::Mouse);
        bool held = pad.connected && ((a.leftTrigger && pad.leftTrigger >= kTriggerPressed) ||
                                      (a.rightTrigger && pad.rightTrigger >= kTriggerPressed));
        for (PadButton b : a.padButtons)
            held = held || (pad.connected && pad.Held(b));
        input.SetButton(a.name, held, InputSource::Gamepad);
    }
    for (const Resolved::Stick& s : r.sticks) {
        // Opposite keys cancel: right and left held together give 1 - 1 = 0, while right and up
        // give (1, 1).
        Vector2 keys{float(AnyHeld(input, s.right)) - float(AnyHeld(input, s.left)),
                     float(AnyHeld(input, s.up)) - float(AnyHeld(input, s.down))};
        input.SetStick(s.name, keys, InputSource::Keyboard);
        Vector2 padStick{};
        if (pad.connected) {
            if (s.pad == 1) padStick = GameStick(pad.leftStick);
            if (s.pad == 2) padStick = GameStick(pad.rightStick);
            // Tested after the analogue stick has been read, so any deflection left by GameStick
            // takes precedence over the d-pad.
            if (s.dpad && padStick.x == 0 && padStick.y == 0) padStick = DpadStick(pad);
        }
        input.SetStick(s.name, padStick, InputSource::Gamepad);
    }
}

}  // namespace mh
