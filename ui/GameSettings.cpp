/*
 * Reads, validates, steps and stores integer settings, all described by one constant table. Get
 * asks the audio managers for the two volumes when they exist and the settings store otherwise.
 * Step and ResetAll make their changes through Set, the one place that raises the change counter.
 * That counter is the only mutable state held here.
 */
#include "ui/GameSettings.h"

#include <algorithm>
#include <array>

#include "audio/MusicManager.h"
#include "audio/SoundEffectManager.h"
#include "platform/persistence/SettingsStore.h"

namespace mh {

namespace {

// The interface's sizes, smallest first: smooth shares, then crisp (whole-number steps).
constexpr int kInterfaceScales[] = {50, 60, 70, 80, 90, 100, 0};
constexpr int kFrameCaps[] = {30, 60};

// Rows must keep the order of the Setting enum, because Info uses the enum value as the index. An
// enum entry without a row would leave a zeroed row with a null key at the end.
constexpr std::array<SettingInfo, size_t(Setting::Count)> kSettings{{
    {Setting::MusicVolume, MusicManager::kMusicVolumeKey, 0, MusicManager::kMaxMusicVolume, 1, 10, false,
     false},
    {Setting::SoundsVolume, SoundEffectManager::kSoundsVolumeKey, 0, SoundEffectManager::kMaxSoundsVolume, 1,
     8, false, false},
    {Setting::InterfaceScale, "interfaceScale", 0, 100, 10, 100, false, true, kInterfaceScales},
    {Setting::ScreenShake, "screenShake", 0, 1, 1, 0, true, false},
    {Setting::HitFlash, "hitFlash", 0, 1, 1, 1, true, false},
    {Setting::ShotOutlines, "shotOutlines", 0, 1, 1, 0, true, false},
    {Setting::LeftHanded, "leftHanded", 0, 1, 1, 0, true, false},
    {Setting::StickSize, "stickSize", 60, 160, 10, 100, false, true},
    {Setting::StickOpacity, "stickOpacity", 20, 100, 10, 100, false, true},
    {Setting::StickDeadZone, "stickDeadZone", 0, 50, 5, 0, false, true},
    {Setting::FrameCap, "frameCap", 30, 60, 30, 60, false, false, kFrameCaps},
}};

uint64_t g_version = 0;

// A value the setting takes: within its range, or one of its list (the default for any other).
int Valid(const SettingInfo& info, int value) {
    if (info.values.empty()) return std::clamp(value, info.min, info.max);
    // List values must match exactly: an interface scale of 75 is not rounded to a neighbour but
    // becomes 100.
    return std::find(info.values.begin(), info.values.end(), value) != info.values.end() ? value
                                                                                         : info.defaultValue;
}

int StoredOrDefault(const SettingInfo& info) {
    // HasKey tells a stored 0 from a missing key: hitFlash reads 0 once switched off, but 1 when
    // never stored.
    return Valid(info, SettingsStore::HasKey(info.key) ? SettingsStore::GetInt(info.key) : info.defaultValue);
}

// One step of a volume through its manager, which applies it to the mixer; false without a manager.
bool StepVolume(Setting setting, bool up) {
    if (setting == Setting::MusicVolume) {
        MusicManager* music = MusicManager::Instance();
        if (!music) return false;
        up ? music->IncreaseMusicVolume() : music->DecreaseMusicVolume();
        return true;
    }
    // Every setting other than MusicVolume ends up here, so callers must pass one of the two
    // volumes.
    SoundEffectManager* sounds = SoundEffectManager::Instance();
    if (!sounds) return false;
    up ? sounds->IncreaseSoundsVolume() : sounds->DecreaseSoundsVolume();
    return true;
}

}  // namespace

std::span<const SettingInfo> GameSettings::All() {
    return kSettings;
}

const SettingInfo& GameSettings::Info(Setting setting) {
    // An out-of-range value such as Setting::Count gets the last row instead of reading past the
    // table.
    return kSettings[std::min(size_t(setting), kSettings.size() - 1)];
}

const SettingInfo* GameSettings::Find(std::string_view key) {
    for (const SettingInfo& info : kSettings)
        if (key == info.key) return &info;
    return nullptr;
}

int GameSettings::Get(Setting setting) {
    const SettingInfo& info = Info(setting);
    if (setting == Setting::MusicVolume)
        if (MusicManager* music = MusicManager::Instance())
            return std::clamp(music->musicVolume, info.min, info.max);
    if (setting == Setting::SoundsVolume)
        if (SoundEffectManager* sounds = SoundEffectManager::Instance())
            return std::clamp(sounds->soundsVolume, info.min, info.max);
    return StoredOrDefault(info);
}

void GameSettings::Set(Setting setting, int value) {
    const SettingInfo& info = Info(setting);
    value = Valid(info, value);
    if (setting == Setting::MusicVolume || setting == Setting::SoundsVolume) {
        // Through the manager, a step at a time, as its own buttons do; a level the manager will not take
        // ends the walk.
        for (int guard = info.max - info.min + 1; guard > 0; --guard) {
            // Going from 8 to 11 takes three steps, and the fourth pass finds the value reached.
            // The guard allows one pass more than the range has units, enough for the longest walk
            // in steps of 1.
            const int now = Get(setting);
            if (now == value || !StepVolume(setting, value > now) || Get(setting) == now) break;
        }
        // Reached when the manager is absent or stopped short. With a manager present, Get goes on
        // reporting the manager's level, not this stored one.
        if (Get(setting) != value) SettingsStore::SetInt(info.key, value);
    } else {
        SettingsStore::SetInt(info.key, value);
    }
    // Raised even if the value was already the same, so ResetAll adds one for each setting.
    ++g_version;
}

int GameSettings::Step(Setting setting, int steps) {
    const SettingInfo& info = Info(setting);
    const int now = Get(setting);
    int next = now;
    if (info.isSwitch) {
        next = now != 0 ? 0 : 1;
    } else if (!info.values.empty()) {
        const auto at = std::find(info.values.begin(), info.values.end(), now);
        const int index = at == info.values.end() ? 0 : int(at - info.values.begin());
        // Steps move along list positions, not amounts: from 100 (index 5), one step up gives
        // index 6, the crisp 0, and further steps stay there.
        next = info.values[size_t(std::clamp(index + steps, 0, int(info.values.size()) - 1))];
    } else {
        // Only the ends are enforced, so a stick size of 73 steps to 83, while 155 stops at 160.
        next = std::clamp(now + steps * info.step, info.min, info.max);
    }
    // At an end nothing is stored or counted.
    if (next != now) Set(setting, next);
    // Read back, since a volume manager may not have taken the new level.
    return Get(setting);
}

void GameSettings::ResetAll() {
    for (const SettingInfo& info : kSettings)
        Set(info.setting, info.defaultValue);
}

std::string GameSettings::Describe(Setting setting, int value) {
    const SettingInfo& info = Info(setting);
    if (info.isSwitch) return value != 0 ? "ON" : "OFF";
    // Tested before the percent form, which would show this value as 0%.
    if (setting == Setting::InterfaceScale && value == 0) return "CRISP";
    return std::to_string(value) + (info.isPercent ? "%" : "");
}

uint64_t GameSettings::version() {
    return g_version;
}

}  // namespace mh
