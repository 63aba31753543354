#pragma once
// Which key, mouse button, wheel turn and pad control does what: a data asset, so bindings are content,
// not code ("data/input/Bindings.json"):
//
//   { "actions": [ { "action": "roll", "keys": ["Space"], "mouse": [1], "pad": ["South", "LeftTrigger"] },
//                  { "action": "nextWeapon", "wheel": "up", "pad": ["RightShoulder"] }, ... ],
//     "sticks":  [ { "stick": "move", "up": ["W", "Up"], "down": ["S", "Down"], "left": ["A", "Left"],
//                    "right": ["D", "Right"], "pad": "left", "dpad": true },
//                  { "stick": "look", "pad": "right" } ] }
//
// Keys are named as in Input.h (KeyName), mouse buttons by number (0 primary, 1 secondary, 2 middle), pad
// controls as in Gamepad.h plus "LeftTrigger" and "RightTrigger" (pressed from half way), a wheel turn as
// "up" or "down" (one frame's press per turn), a pad stick as "left" or "right". Unknown names are
// reported when the asset loads and left out.
//
// A key pushes its stick's axis all the way, so two keys give a diagonal of (±1, ±1) and the reader
// scales diagonals as it does for any stick; a pad's d-pad drives its stick only while the pad's stick
// rests.

#include <string>
#include <vector>

#include "platform/input/Gamepad.h"
#include "platform/input/Input.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

struct ActionBinding {
    std::string action;
    std::vector<std::string> keys;
    std::vector<int> mouse;
    std::string wheel;  // "up", "down" or ""
    std::vector<std::string> pad;
    void Fields(FieldVisitor& v);
};

struct StickBinding {
    std::string stick;
    std::vector<std::string> up, down, left, right;
    std::string pad;  // "left", "right" or ""
    bool dpad = false;
    void Fields(FieldVisitor& v);
};

struct InputBindings : DataAsset {
    static constexpr const char* kDefaultPath = "data/input/Bindings.json";

    std::vector<ActionBinding> actions;
    std::vector<StickBinding> sticks;
    void Fields(FieldVisitor& v);

    // Writes the actions and sticks the raw keyboard, mouse and pad state of input mean, each under its
    // own source (Keyboard, Mouse, Gamepad), replacing what those sources wrote last frame.
    void Apply(InputState& input) const;

    // Names in the asset that mean nothing ("Spcae", "pad": "middle"), for the authoring check.
    std::vector<std::string> Problems() const;

private:
    // Names resolved once, on first use.
    struct Resolved {
        struct Action {
            std::string name;
            std::vector<Key> keys;
            std::vector<int> mouse;
            int wheel = 0;  // +1 up, −1 down
            std::vector<PadButton> padButtons;
            bool leftTrigger = false, rightTrigger = false;
        };
        struct Stick {
            std::string name;
            std::vector<Key> up, down, left, right;
            int pad = 0;  // 1 left, 2 right
            bool dpad = false;
        };
        std::vector<Action> actions;
        std::vector<Stick> sticks;
        bool done = false;
    };
    const Resolved& Resolve() const;
    mutable Resolved resolved_;
};

}  // namespace mh
