/*
 * Drives the menus through a headless backend and reads back what a player would see. Each input
 * helper sets up its input and then runs the frames that deliver it, so a test can check the
 * result as soon as the call returns. The queries look entities and scenes up afresh in the world
 * on each call, so they hold across scene loads.
 */
#include "MenuFixture.h"

#include "combat/Ammo.h"
#include "combat/Health.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FocusNavigator.h"
#include "ui/ScreenShake.h"

namespace mh::menutest {

// The tests' pixel figures rest on this size: at 720 high the canvas scale is 720 ÷ 360 = 2, so a
// stick 72 units in sits at pixel 144.
MenuTest::MenuTest() : backend(world) {
    world.screenWidth = 1280;
    world.screenHeight = 720;
}

MenuTest::~MenuTest() {
    // What the settings put into effect holds for the program: the next test starts from the defaults.
    Canvas::SetUserScale({});
    Health::hitFlashEnabled = true;
    ScreenShake::enabled = false;
    Ammo::playerFlightMaterialOverride = nullptr;
    Ammo::enemyFlightMaterialOverride = nullptr;
}

void MenuTest::OpenMainMenu() {
    world.LoadScene("MainMenuScene");
    ASSERT_TRUE(world.GetScene("MainMenuScene"));
    Frames(3);
    ASSERT_TRUE(world.GetScene("CharacterSelectorScene"));
}

void MenuTest::Press(Key key) {
    InputScript s;
    s.Press(world.time().frameCount + 1, key);
    backend.SetScript(std::move(s));
    Frames(3);
}

// Bypasses the input script: the state set here holds until the second SetGamepad releases the
// button.
void MenuTest::PressPad(PadButton button) {
    GamepadState pad;
    pad.connected = true;
    pad.buttons[size_t(button)] = true;
    world.input().SetGamepad(pad);
    Frames(1);
    pad.buttons[size_t(button)] = false;
    world.input().SetGamepad(pad);
    Frames(2);
}

void MenuTest::Type(std::string_view text) {
    InputScript s;
    s.Text(world.time().frameCount + 1, std::string(text));
    backend.SetScript(std::move(s));
    Frames(2);
}

// Sideways wins over vertical, so {1, -1} presses right; {0, 0} falls through to down.
void MenuTest::Move(Device device, Vector2Int d) {
    if (device == Device::Keyboard)
        Press(d.x > 0 ? Key::Right : d.x < 0 ? Key::Left : d.y > 0 ? Key::Up : Key::Down);
    else
        PressPad(d.x > 0   ? PadButton::DpadRight
                 : d.x < 0 ? PadButton::DpadLeft
                 : d.y > 0 ? PadButton::DpadUp
                           : PadButton::DpadDown);
}

void MenuTest::Confirm(Device device) {
    device == Device::Keyboard ? Press(Key::Return) : PressPad(PadButton::South);
}

void MenuTest::Back(Device device) {
    device == Device::Keyboard ? Press(Key::Escape) : PressPad(PadButton::East);
}

FocusNavigator* MenuTest::Navigator() const {
    return FocusNavigator::Active(world);
}

std::string MenuTest::Selected() const {
    FocusNavigator* n = Navigator();
    Component* c = n ? n->selected() : nullptr;
    return c ? c->entity().name() : std::string();
}

Entity* MenuTest::Find(std::string_view name) const {
    Entity* found = nullptr;
    world.ForEachEntity([&](const Entity& e) {
        // Skips entities awaiting destruction, which could share a name with their replacements.
        if (!found && e.name() == name && !e.IsDestroyRequested()) found = const_cast<Entity*>(&e);
    });
    return found;
}

// False for a missing entity as well as a hidden one, or one under an inactive parent.
bool MenuTest::Shown(std::string_view name) const {
    Entity* e = Find(name);
    return e && e->activeInHierarchy();
}

bool MenuTest::SceneLoaded(std::string_view name) {
    return world.GetScene(name) != nullptr;
}

}  // namespace mh::menutest
