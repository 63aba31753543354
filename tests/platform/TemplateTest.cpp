/*
 * Writes small template, settings and scene files, loads them, and checks the entities that come
 * out: field values, references, placement, scene membership and teardown. Component types must be
 * registered before a file naming them is loaded, so the base fixture does that first. Scene tests
 * build on the same files, since a scene can embed a template. Between frames a scene load or
 * unload takes effect within the call; a load asked for during a frame waits for its end.
 */
#include <string>
#include <vector>

#include "Fixtures.h"
#include "Probe.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Prefab.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using namespace test;

class TemplateTest : public WorldTest {
protected:
    TemplateTest() {
        RegisterFixtureTypes();
        WriteAsset("data/FastSettings.json", R"({ "speed": 9 })");
        // Used in two ways: nested in Turret and as a root of a scene. Its target is a path below
        // its own root, so it must find its own Bulb in either place.
        WriteAsset("templates/Light.json", R"({
            "name": "Light",
            "components": [ { "type": "FixtureMarker", "fields": { "value": 10 } },
                            { "type": "FixtureFields", "fields": { "self": "", "target": "Bulb" } } ],
            "children": [ { "name": "Bulb" } ] })");
        // References are paths from the template's root, with # choosing a component type at the
        // end. Several values are partial: two-number positions, a wave without a count, a range
        // without a min. The last child gives the nested template another name, a position and an
        // active flag.
        WriteAsset("templates/Turret.json", R"({
            "name": "Turret", "tag": "Enemy", "layer": "Water", "position": [1, 2], "rotation": 15, "scale": [2, 2],
            "components": [
                { "type": "FixtureFields", "fields": {
                    "count": 3, "big": 12345678901, "speed": 2.5, "precise": 0.125, "flag": true,
                    "label": "gun turret", "mood": "Angry", "offset": [1.5, -2], "where": [1, 2], "cell": [3, -4],
                    "hexColour": "#ff800040", "listColour": [0.25, 0.5, 0.75],
                    "numbers": [1, 2, 3], "moods": ["Asleep", "Calm"],
                    "waves": [ { "enemy": "rat", "count": 4, "delay": { "min": 0.5, "max": 2 } }, { "enemy": "bat" } ],
                    "range": { "max": 9 },
                    "settings": "data/FastSettings.json",
                    "target": "Body/Barrel", "nothing": null,
                    "marker": "Body", "typed": "Body/Barrel#FixtureMarker", "self": "" } },
                { "type": "FixtureMarker", "fields": { "value": 1 } } ],
            "children": [
                { "name": "Body", "components": [ { "type": "FixtureMarker", "fields": { "value": 2 } } ],
                  "children": [ { "name": "Barrel", "position": [0, 1],
                                  "components": [ { "type": "FixtureOther" },
                                                  { "type": "FixtureMarker", "fields": { "value": 3 } } ] } ] },
                { "template": "templates/Light.json", "name": "Lamp", "position": [0, -1], "active": false } ] })");
    }

    const Prefab* Turret() { return Assets::Load<Prefab>("templates/Turret.json"); }
};

TEST_F(TemplateTest, EveryKindOfFieldIsRead) {
    const Prefab* prefab = Turret();
    // The first log line goes into the failure message; the check for an empty log keeps the
    // message from reading past the end.
    ASSERT_NE(prefab, nullptr) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(prefab->name(), "Turret");
    Entity* e = world.Instantiate(*prefab);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->tag(), "Enemy");
    // The file gives the layer by name; Water is number 4.
    EXPECT_EQ(e->layer(), 4);
    // Two numbers in the file leave z at 0 for a position but at 1 for a scale.
    EXPECT_EQ(e->transform().localPosition(), (Vector3{1, 2, 0}));
    EXPECT_EQ(e->transform().localRotation(), 15);
    EXPECT_EQ(e->transform().localScale(), (Vector3{2, 2, 1}));

    auto* f = e->GetComponent<FixtureFields>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->count, 3);
    EXPECT_EQ(f->countAtCreate, 3);  // in place before the first hook
    EXPECT_EQ(f->big, 12345678901LL);
    EXPECT_EQ(f->speed, 2.5f);
    EXPECT_EQ(f->precise, 0.125);
    EXPECT_TRUE(f->flag);
    EXPECT_EQ(f->label, "gun turret");
    EXPECT_EQ(f->mood, Mood::Angry);
    EXPECT_EQ(f->offset, (Vector2{1.5f, -2}));
    EXPECT_EQ(f->where, (Vector3{1, 2, 0}));
    EXPECT_EQ(f->cell, (Vector2Int{3, -4}));
    // Pairs of hex digits over 255: ff is 1, 80 is 128/255, 00 is 0, and the last pair is alpha,
    // 40 = 64/255. The three-number form below gets alpha 1.
    EXPECT_EQ(f->hexColour, (Color{1, 128 / 255.f, 0, 64 / 255.f}));
    EXPECT_EQ(f->listColour, (Color{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(f->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f->moods, (std::vector<Mood>{Mood::Asleep, Mood::Calm}));
    ASSERT_EQ(f->waves.size(), 2u);
    EXPECT_EQ(f->waves[0].enemy, "rat");
    EXPECT_EQ(f->waves[0].count, 4);
    EXPECT_EQ(f->waves[0].delay.min, 0.5f);
    EXPECT_EQ(f->waves[0].delay.max, 2);
    EXPECT_EQ(f->waves[1].enemy, "bat");
    EXPECT_EQ(f->waves[1].count, 1);
    EXPECT_EQ(f->range.min, 0);  // absent: keeps the class's value
    EXPECT_EQ(f->range.max, 9);
    // The same object, not an equal one: loading a path again gives back the asset already loaded.
    EXPECT_EQ(f->settings, Assets::Load<SettingsSO>("data/FastSettings.json"));
    ASSERT_NE(f->settings, nullptr);
    EXPECT_EQ(f->settings->speed, 9);
    // Nothing may be logged, not even for the null reference.
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(TemplateTest, ReferencesPointIntoTheirOwnCopy) {
    const Prefab* prefab = Turret();
    ASSERT_NE(prefab, nullptr);
    // Two copies, because references resolved once for the template and then shared could match
    // the entities of one copy at best.
    Entity* copies[] = {world.Instantiate(*prefab), world.Instantiate(*prefab)};
    ASSERT_NE(copies[0], copies[1]);
    for (Entity* e : copies) {
        auto* f = e->GetComponent<FixtureFields>();
        Entity* barrel = e->FindChild("Body/Barrel");
        ASSERT_NE(barrel, nullptr);
        EXPECT_EQ(f->target, barrel);
        EXPECT_EQ(f->nothing, nullptr);
        EXPECT_EQ(f->marker, e->FindChild("Body")->GetComponent<FixtureMarker>());
        EXPECT_EQ(f->typed, barrel->GetComponent<FixtureMarker>());  // by type name, past FixtureOther
        EXPECT_EQ(f->self, e->GetComponent<FixtureMarker>());
        EXPECT_EQ(f->self->value, 1);

        // The nested template keeps its own references, under the name and values the outer one gave it.
        Entity* lamp = e->FindChild("Lamp");
        ASSERT_NE(lamp, nullptr);
        EXPECT_FALSE(lamp->activeSelf());
        EXPECT_EQ(lamp->transform().localPosition(), (Vector3{0, -1, 0}));
        auto* lampFields = lamp->GetComponent<FixtureFields>();
        ASSERT_NE(lampFields, nullptr);
        EXPECT_FALSE(lampFields->isActiveAndEnabled());
        // Resolved from the lamp's own root, not the turret's. In the same way the lamp's marker
        // below is the one holding 10, where the turret's holds 1.
        EXPECT_EQ(lampFields->target, e->FindChild("Lamp/Bulb"));
        EXPECT_EQ(lampFields->self, lamp->GetComponent<FixtureMarker>());
        EXPECT_EQ(lampFields->self->value, 10);
    }
    copies[0]->GetComponent<FixtureFields>()->numbers.push_back(4);
    EXPECT_EQ(copies[1]->GetComponent<FixtureFields>()->numbers.size(), 3u);
}

TEST_F(TemplateTest, CopyPlacedAtAPositionIsThereForItsFirstHooks) {
    const Prefab* prefab = Turret();
    ASSERT_NE(prefab, nullptr);
    Entity* parent = world.CreateEntity("Parent");
    parent->transform().SetLocalPosition({100, 0, 0});
    parent->transform().SetLocalRotation(90);
    // Position and rotation are in world space. Taken as local to this parent they would land
    // about 100 units off along x and at 120 degrees. The hooks must see the final place too, so
    // it has to be set before they run.
    Entity* e = world.Instantiate(*prefab, Vector3{5, 6, 0}, 30, parent);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->parent(), parent);
    auto* f = e->GetComponent<FixtureFields>();
    for (Vector3 seen : {e->transform().position(), f->positionAtCreate, f->positionAtEnable}) {
        EXPECT_NEAR(seen.x, 5, 1e-4);
        EXPECT_NEAR(seen.y, 6, 1e-4);
    }
    EXPECT_NEAR(e->transform().rotation(), 30, 1e-4);
}

// Assets outlive the world: OnDestroy may still read them, here and when the test's world unwinds.
TEST_F(TemplateTest, ComponentsReadTheirAssetsUntilTheyAreGone) {
    const Prefab* prefab = Turret();
    ASSERT_NE(prefab, nullptr);
    // Static, so a value from an earlier test is wiped first.
    FixtureFields::speedSeenAtDestroy = 0;
    Entity* first = world.Instantiate(*prefab);
    // Left alive for the fixture's teardown, where its OnDestroy runs as the world unwinds.
    world.Instantiate(*prefab);
    world.Destroy(first);
    world.Flush();
    EXPECT_EQ(FixtureFields::speedSeenAtDestroy, 9);
}

class SceneTest : public TemplateTest {
protected:
    SceneTest() {
        // Scene references start with a root's name. Manager is listed first and points at Player
        // and Light, so those roots must exist before its references are resolved.
        WriteAsset("scenes/Level.json", R"({ "entities": [
            { "name": "Manager", "components": [ { "type": "FixtureFields",
                "fields": { "target": "Player/Hand", "marker": "Player", "typed": "Light#FixtureFields" } } ] },
            { "name": "Player", "components": [ { "type": "FixtureMarker" } ], "children": [ { "name": "Hand" } ] },
            { "template": "templates/Light.json" } ] })");
        WriteAsset("scenes/Hud.json",
                   R"({ "entities": [ { "name": "Hud", "components": [ { "type": "FixtureOther" } ] } ] })");
        WriteAsset("scenes/Pair.json", R"({ "entities": [
            { "name": "First", "components": [ { "type": "FixtureDestroyer", "fields": { "victim": "Second" } } ] },
            { "name": "Second", "components": [ { "type": "FixtureDestroyer", "fields": { "victim": "First" } } ] } ] })");
    }

    std::vector<std::string> RootNames(std::string_view scene) {
        std::vector<std::string> names;
        // A scene that is not there gives an empty list, so the caller's comparison fails instead
        // of a null being read.
        if (Scene* s = world.GetScene(scene))
            for (Entity* e : s->roots)
                names.push_back(e->name());
        return names;
    }
};

TEST_F(SceneTest, SingleLoadReplacesEverySceneAndResolvesReferencesAcrossRoots) {
    // Stands in the world before the load; the count of 5 below shows that it went.
    world.CreateEntity("Leftover");
    world.LoadScene("Level");
    ASSERT_EQ(log.Lines().size(), 0u) << log.Lines()[0].text;
    Scene* level = world.GetScene("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->isLoaded);
    EXPECT_EQ(world.activeScene(), level);
    EXPECT_EQ(world.GetScene("Untitled"), nullptr);
    EXPECT_EQ(RootNames("Level"), (std::vector<std::string>{"Manager", "Player", "Light"}));
    EXPECT_EQ(world.entityCount(), 5u);  // Manager, Player, Hand, Light, Bulb

    Entity* manager = level->roots[0];
    auto* f = manager->GetComponent<FixtureFields>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->target, level->roots[1]->FindChild("Hand"));
    EXPECT_EQ(f->marker, level->roots[1]->GetComponent<FixtureMarker>());
    EXPECT_EQ(f->typed, level->roots[2]->GetComponent<FixtureFields>());
    EXPECT_EQ(manager->scene(), level);
    EXPECT_EQ(level->roots[2]->FindChild("Bulb")->scene(), level);
}

TEST_F(SceneTest, AdditiveLoadAndUnloadLeaveTheOtherScenesAlone) {
    world.LoadScene("Level");
    world.LoadScene("Hud", LoadSceneMode::Additive);
    Scene* level = world.GetScene("Level");
    Scene* hud = world.GetScene("Hud");
    ASSERT_NE(hud, nullptr);
    // An additive load does not take over as the active scene. The counts run 5 + 1 = 6, back to 5
    // on unload, then 1 after the single load.
    EXPECT_EQ(world.activeScene(), level);
    EXPECT_EQ(RootNames("Hud"), (std::vector<std::string>{"Hud"}));
    EXPECT_EQ(hud->roots[0]->scene(), hud);
    EXPECT_EQ(world.entityCount(), 6u);

    world.UnloadScene("Hud");
    EXPECT_EQ(world.GetScene("Hud"), nullptr);
    EXPECT_EQ(world.FindObjectOfType<FixtureOther>(), nullptr);
    EXPECT_EQ(world.entityCount(), 5u);

    world.LoadScene("Hud");
    EXPECT_EQ(world.GetScene("Level"), nullptr);
    EXPECT_EQ(world.activeScene(), world.GetScene("Hud"));
    EXPECT_EQ(world.entityCount(), 1u);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(SceneTest, LoadAskedForInAFrameHappensAtItsEnd) {
    std::vector<std::string> calls;
    Probe::sink = &calls;
    Probe* p = world.CreateEntity("Asker")->AddComponent<Probe>();
    // Starts true so that the test also fails if the callback does not run.
    bool sawHudDuringFrame = true;
    p->onUpdate = [&](Probe&) {
        if (world.time().frameCount != 1) return;
        world.LoadScene("Hud", LoadSceneMode::Additive);
        sawHudDuringFrame = world.GetScene("Hud") != nullptr;
    };
    RunFrames(1);
    // The list is a local and the fixture's world lives longer: with the sink still set, Asker's
    // OnDestroy would write into a dead vector.
    Probe::sink = nullptr;
    EXPECT_FALSE(sawHudDuringFrame);
    EXPECT_NE(world.GetScene("Hud"), nullptr);
}

// Each root of Pair destroys the other when it goes; unloading must survive the crossfire.
TEST_F(SceneTest, UnloadingSurvivesRootsThatDestroyEachOther) {
    for (bool inFrame : {false, true}) {
        SCOPED_TRACE(inFrame ? "in a frame" : "between frames");
        FixtureDestroyer::destroyedCount = 0;
        // The second pass still has Hud loaded from the first; this single load replaces it, hence
        // 2 entities again.
        world.LoadScene("Pair");
        ASSERT_EQ(world.entityCount(), 2u);
        if (inFrame) {
            std::vector<std::string> calls;
            Probe::sink = &calls;
            // Hung under a root of Pair, so it goes with that scene and Hud's entity is the one
            // left.
            Probe* p = world.CreateEntity("Asker", world.GetScene("Pair")->roots[0])->AddComponent<Probe>();
            p->onUpdate = [&](Probe&) { world.LoadScene("Hud"); };
            RunFrames(1);
            // The unload at the end of the frame has written its lines by now; the sink is cleared
            // before the list leaves scope.
            Probe::sink = nullptr;
        } else {
            world.LoadScene("Hud");
        }
        // Two and no more: the mutual requests must not destroy a root twice.
        EXPECT_EQ(FixtureDestroyer::destroyedCount, 2);
        EXPECT_EQ(world.GetScene("Pair"), nullptr);
        EXPECT_EQ(world.entityCount(), 1u);
    }
}

TEST_F(SceneTest, WhatAnUnloadSpawnsGoesWithTheScene) {
    WriteAsset("scenes/Spawner.json",
               R"({ "entities": [ { "name": "S", "components": [ { "type": "FixtureSpawner" } ] } ] })");
    world.LoadScene("Spawner");
    // Unloads Spawner. Whatever its component makes on the way out must not be left behind, so
    // Hud's entity is the whole count.
    world.LoadScene("Hud");
    EXPECT_EQ(world.entityCount(), 1u);
    EXPECT_EQ(RootNames("Hud"), (std::vector<std::string>{"Hud"}));
}

TEST_F(SceneTest, MissingSceneChangesNothing) {
    world.LoadScene("Level");
    log.Clear();
    // The lookup has to fail before the single load clears the world, or Level's five entities
    // would be lost with nothing to replace them.
    world.LoadScene("Nowhere");
    EXPECT_NE(world.GetScene("Level"), nullptr);
    EXPECT_EQ(world.entityCount(), 5u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Nowhere"));
}

}  // namespace
}  // namespace mh
