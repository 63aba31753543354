#pragma once
// The player's settings, kept as integers in the settings store beside the two volume levels
// (platform/persistence/SettingsStore.h), each with its range, step and default. The defaults leave the
// game as it is designed: the touch controls as authored, the interface at its full size on every window,
// the hit flash, plain shots and no screen shake.
//
// | key              | values                   | default | what it changes                                |
// |------------------|--------------------------|---------|------------------------------------------------|
// | "musicVolume"    | 0 … 20                   | 10      | the music level (the music manager owns it)    |
// | "soundsVolume"   | 0 … 20                   | 8       | the sound effects level (the sound manager's)  |
// | "interfaceScale" | 50 … 100 %, 0 (crisp)    | 100     | the size of every canvas: a share is smooth,   |
// |                  |                          |         | at that size; crisp keeps whole-number steps   |
// | "screenShake"    | off, on                  | off     | the camera shakes when the player is hit       |
// | "hitFlash"       | off, on                  | on      | a hurt character flashes red and white         |
// | "shotOutlines"   | off, on                  | off     | shots outlined by owner: blue the player's,    |
// |                  |                          |         | orange with square corners the enemies'        |
// | "leftHanded"     | off, on                  | off     | the on-screen sticks and buttons mirrored      |
// | "stickSize"      | 60 … 160 %, by 10        | 100     | the on-screen sticks' size                     |
// | "stickOpacity"   | 20 … 100 %, by 10        | 100     | the on-screen controls' opacity                |
// | "stickDeadZone"  | 0 … 50 %, by 5           | 0       | the on-screen sticks' dead zone                |
// | "frameCap"       | 30, 60                   | 60      | frames drawn a second at most (the window      |
// |                  |                          |         | reads it every frame)                          |
//
// The interface goes no larger than its full size, where every screen's layout has room. Smooth (a share,
// the default) it keeps its size on every window; crisp rounds the size down to whole pixels per unit,
// which keeps art pixels even but halves the interface just below 720 pixels high.
//
// The volume levels are read and stepped through the music and sound-effect managers when the scene has
// them (so the mixer follows at once and the managers store them as they do), and straight in the store
// otherwise. A stored value outside its range (a hand-edited file) reads as the nearer end.
//
// Changes are counted (version()), so whatever puts the settings into effect (InterfaceSettings) sees that
// one happened.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mh {

enum class Setting : uint8_t {
    MusicVolume,
    SoundsVolume,
    InterfaceScale,
    ScreenShake,
    HitFlash,
    ShotOutlines,
    LeftHanded,
    StickSize,
    StickOpacity,
    StickDeadZone,
    FrameCap,
    Count
};

struct SettingInfo {
    Setting setting;
    const char* key;  // in the settings store
    int min, max, step, defaultValue;
    bool isSwitch;   // off (0) or on (1)
    bool isPercent;  // shown with "%"
    // A setting with a list of values steps along it (smallest first) and takes no other; the others take
    // min … max, by step.
    std::span<const int> values = {};
};

class GameSettings {
public:
    static std::span<const SettingInfo> All();
    static const SettingInfo& Info(Setting setting);
    // The setting stored under this key, or null.
    static const SettingInfo* Find(std::string_view key);

    // The value now: the manager's level for the volumes, the stored value (kept in range) or the default.
    static int Get(Setting setting);
    static bool IsOn(Setting setting) { return Get(setting) != 0; }
    // Stores a value, kept in range.
    static void Set(Setting setting, int value);
    // Moves a value by whole steps, to its ends at most; a switch flips whatever the count. Returns the
    // new value.
    static int Step(Setting setting, int steps);
    // Every setting back to its default.
    static void ResetAll();
    // The value as the settings screen writes it: "10", "80%", "ON", "OFF", "CRISP".
    static std::string Describe(Setting setting, int value);

    // Goes up with every change made through this class.
    static uint64_t version();
};

}  // namespace mh
