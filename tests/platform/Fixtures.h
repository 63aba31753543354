#pragma once
// Component classes and data assets with authored fields of every kind the field visitor knows, for the
// template, scene and asset tests. RegisterFixtureTypes adds the components under "Fixture*" names.

#include <span>
#include <string>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/World.h"

namespace mh::test {

enum class Mood { Calm, Angry, Asleep };
inline std::span<const EnumName<Mood>> EnumNames(Mood*) {
    static const EnumName<Mood> names[] = {
        {Mood::Calm, "Calm"}, {Mood::Angry, "Angry"}, {Mood::Asleep, "Asleep"}};
    return names;
}

struct Range {
    float min = 0, max = 1;
    void Fields(FieldVisitor& v) {
        v("min", min);
        v("max", max);
    }
};

struct Wave {
    std::string enemy;
    int count = 1;
    Range delay;
    void Fields(FieldVisitor& v) {
        v("enemy", enemy);
        v("count", count);
        v("delay", delay);
    }
};

// A data asset that may point at another of its kind (and so at itself, through a circle).
struct SettingsSO : DataAsset {
    float speed = 1;
    const SettingsSO* next = nullptr;
    std::vector<const SettingsSO*> others;
    void Fields(FieldVisitor& v) {
        v("speed", speed);
        v("next", next);
        v("others", others);
    }
};

class FixtureMarker : public Component {
public:
    int value = 0;
    void Fields(FieldVisitor& v) override { v("value", value); }
};

class FixtureOther : public Component {};

class FixtureFields : public Component {
public:
    int count = 7;
    long long big = 0;
    float speed = 0.5f;
    double precise = 0;
    bool flag = false;
    std::string label = "default";
    Mood mood = Mood::Calm;
    Vector2 offset{};
    Vector3 where{};
    Vector2Int cell{};
    Color hexColour{};
    Color listColour{};
    std::vector<int> numbers;
    std::vector<Mood> moods;
    std::vector<Wave> waves;
    Range range;
    const SettingsSO* settings = nullptr;
    Entity* target = nullptr;
    Entity* nothing = nullptr;
    FixtureMarker* marker = nullptr;
    Component* typed = nullptr;
    FixtureMarker* self = nullptr;

    // What OnCreate saw, to show fields are in place before the first hook.
    int countAtCreate = -1;
    Vector3 positionAtCreate{}, positionAtEnable{};

    void OnCreate() override {
        countAtCreate = count;
        positionAtCreate = transform().position();
    }
    void OnEnable() override { positionAtEnable = transform().position(); }
    // The speed of the settings asset, as the last FixtureFields to go saw it.
    static inline float speedSeenAtDestroy = 0;
    void OnDestroy() override {
        if (settings) speedSeenAtDestroy = settings->speed;
    }

    void Fields(FieldVisitor& v) override {
        v("count", count);
        v("big", big);
        v("speed", speed);
        v("precise", precise);
        v("flag", flag);
        v("label", label);
        v("mood", mood);
        v("offset", offset);
        v("where", where);
        v("cell", cell);
        v("hexColour", hexColour);
        v("listColour", listColour);
        v("numbers", numbers);
        v("moods", moods);
        v("waves", waves);
        v("range", range);
        v("settings", settings);
        v("target", target);
        v("nothing", nothing);
        v("marker", marker);
        v("typed", typed);
        v("self", self);
    }
};

// Sends another entity away when it goes (scene references across roots).
class FixtureDestroyer : public Component {
public:
    static inline int destroyedCount = 0;
    Entity* victim = nullptr;
    void Fields(FieldVisitor& v) override { v("victim", victim); }
    void OnDestroy() override {
        ++destroyedCount;
        if (victim) world().Destroy(victim);
    }
};

// Leaves something behind when it goes (an OnDestroy that spawns into the active scene).
class FixtureSpawner : public Component {
public:
    void OnDestroy() override { world().CreateEntity("Spawned"); }
};

inline void RegisterFixtureTypes() {
    ComponentRegistry& r = ComponentRegistry::Instance();
    r.Register<FixtureFields>("FixtureFields");
    r.Register<FixtureMarker>("FixtureMarker");
    r.Register<FixtureOther>("FixtureOther");
    r.Register<FixtureDestroyer>("FixtureDestroyer");
    r.Register<FixtureSpawner>("FixtureSpawner");
}

}  // namespace mh::test
