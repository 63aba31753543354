#pragma once
// The menus as a player meets them: the main menu scene (with the scenes it loads beside itself) on a
// 1280 × 720 screen, run by the headless devices, with presses of keys and pad buttons one at a time and
// the name of what the focus is on.

#include <string>
#include <string_view>

#include "app/HeadlessBackend.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Input.h"
#include "platform/runtime/Math.h"
#include "support/TestWorld.h"

namespace mh {

class Component;
class Entity;
class FocusNavigator;

namespace menutest {

class MenuTest : public test::WorldTest {
protected:
    MenuTest();
    ~MenuTest() override;

    // Loads the main menu and runs until the character selector beside it has made its previews.
    void OpenMainMenu();
    // A key down for one frame and up the next, then a frame to settle.
    void Press(Key key);
    // The same with a pad's button (the pad stays connected).
    void PressPad(PadButton button);
    void Type(std::string_view text);
    // Menu moves by either device: the arrow keys, Return and Escape, or the d-pad, A and B.
    enum class Device { Keyboard, Pad };
    void Move(Device device, Vector2Int direction);
    void Confirm(Device device);
    void Back(Device device);
    void Frames(int n) { backend.RunFrames(uint64_t(n)); }

    // The navigator answering now, and the name of the entity its selection is on ("" for none).
    FocusNavigator* Navigator() const;
    std::string Selected() const;
    // The first entity of that name among the loaded scenes' entities, or null.
    Entity* Find(std::string_view name) const;
    bool Shown(std::string_view name) const;
    bool SceneLoaded(std::string_view name);

    HeadlessBackend backend;
};

}  // namespace menutest
}  // namespace mh
