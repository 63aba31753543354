/*
 * Plays small JSON animation controllers on an Animator with a SpriteRenderer beside it, and
 * checks the state reached, the clip time and the sprite shown. A typical test writes or picks a
 * controller, builds the entity through Make, sets parameters and then steps the world in
 * quarter-second frames, after which the effect of the parameters is checked. Most of the tests
 * share one walking machine, while others write their own controller to isolate a rule. The last
 * ones cover load errors and two controllers that are loaded without being written here.
 */
#include "platform/render/Animator.h"

#include <string>
#include <vector>

#include "platform/render/AnimationHash.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Prefab.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

// Frames are 0.25 s and clips play at 2 or 4 frames per second, so every clock value is exact in binary.
constexpr float kFrame = 0.25f;

// A walk-cycle machine with the features the game's animations lean on.
constexpr const char* kWalker = R"({
  "parameters": [
    { "name": "isMoving", "type": "bool" },
    { "name": "Speed", "type": "int", "default": 0 },
    { "name": "destroy", "type": "bool" },
    { "name": "stunned", "type": "bool" }
  ],
  "defaultState": "Idle",
  "states": [
    { "name": "Idle", "frames": ["sprites/a.json", "sprites/b.json"], "fps": 2,
      "transitions": [
        { "to": "Walk", "conditions": [ { "parameter": "isMoving", "mode": "true" } ] },
        { "to": "Fast", "conditions": [ { "parameter": "Speed", "mode": "greater", "threshold": 1 } ] },
        { "to": "Destroying", "conditions": [ { "parameter": "destroy", "mode": "true" } ] } ] },
    { "name": "Walk", "frames": ["sprites/c.json", "sprites/d.json"], "fps": 2,
      "transitions": [ { "to": "Idle", "conditions": [ { "parameter": "isMoving", "mode": "false" } ] } ] },
    { "name": "Fast", "frames": ["sprites/a.json"] },
    { "name": "Stunned", "frames": ["sprites/b.json"],
      "transitions": [ { "to": "Idle", "conditions": [ { "parameter": "stunned", "mode": "false" } ] } ] },
    { "name": "Destroying", "frames": ["sprites/a.json", "sprites/b.json", "sprites/c.json"], "fps": 4,
      "loop": false, "transitions": [ { "to": "Destroyed", "exitTime": 1 } ] },
    { "name": "Destroyed", "frames": ["sprites/d.json"] },
    { "name": "Once", "frames": ["sprites/a.json", "sprites/b.json"], "fps": 2, "loop": false }
  ],
  "anyState": [ { "to": "Stunned", "conditions": [ { "parameter": "stunned", "mode": "true" } ] } ]
})";

class AnimatorTest : public WorldTest {
protected:
    // The four sprites have the same texture and rectangle, so tests tell them apart by asset
    // pointer and not by content. They must exist before the walker is loaded, because a
    // controller naming a sprite that can't be loaded fails as a whole.
    AnimatorTest() {
        for (const char* n : {"a", "b", "c", "d"})
            WriteAsset(std::string("sprites/") + n + ".json",
                       R"({ "texture": "baked/sprites/test.png", "rect": [0, 0, 16, 16] })");
        WriteAsset("animation/walker.json", kWalker);
    }

    // Builds a new entity on each call and points renderer at its drawer, so after a second call
    // renderer no longer refers to the first entity. If the controller fails to load, the animator
    // is given null and still returned, which the test of bad animations uses.
    Animator* Make(std::string_view controllerPath) {
        Entity* e = world.CreateEntity("Thing");
        renderer = e->AddComponent<SpriteRenderer>();
        Animator* a = e->AddComponent<Animator>();
        a->SetController(Assets::Load<AnimatorController>(controllerPath));
        return a;
    }
    // Comparing the result with renderer->sprite relies on Load giving the same pointer each time
    // for the same path.
    static const Sprite* S(const char* n) {
        return Assets::Load<Sprite>(std::string("sprites/") + n + ".json");
    }
    void Frames(int n) { RunFrames(n, kFrame); }

    SpriteRenderer* renderer = nullptr;
};

TEST_F(AnimatorTest, TheDefaultStateShowsItsClipOnTheSiblingDrawerAndLoops) {
    Animator* a = Make("animation/walker.json");
    ASSERT_NE(a->controller(), nullptr);
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_EQ(renderer->sprite, S("a")) << "the first frame shows before any frame has run";

    // Idle: two frames at 2 fps, one play per second.
    const char* expected[] = {"a", "b", "b", "a", "a", "b"};  // at 0.25, 0.5, 0.75, 1.0, 1.25, 1.5 s
    // The frame shown is the clip time times fps, rounded down and wrapped by the frame count. At
    // 0.75 s that is 1.5, so frame 1 (b); at 1.0 s it is 2, which wraps to frame 0 (a); at 1.5 s
    // it is 3, which wraps to frame 1 (b).
    for (const char* e : expected) {
        Frames(1);
        EXPECT_EQ(renderer->sprite, S(e)) << "at " << a->stateTime() << " s";
    }
    // Normalized time counts plays and does not wrap at 1: 1.5 s of a one-second clip is 1.5.
    EXPECT_FLOAT_EQ(a->normalizedTime(), 1.5f);
    EXPECT_TRUE(a->IsInState("Idle"));
}

TEST_F(AnimatorTest, AClipThatDoesNotLoopHoldsItsLastFrame) {
    Animator* a = Make("animation/walker.json");
    // Play enters a state by name without a transition, which is how Once is reached: nothing in
    // the machine leads to it. Its time runs on past the end to 3 plays, while the frame stays at
    // the last one.
    ASSERT_TRUE(a->Play("Once"));
    Frames(12);  // three seconds of a one-second clip
    EXPECT_EQ(renderer->sprite, S("b"));
    EXPECT_FLOAT_EQ(a->normalizedTime(), 3.f);
    // An unknown name makes Play return false and leaves the current state alone.
    EXPECT_FALSE(a->Play("NoSuchState"));
    EXPECT_TRUE(a->IsInState("Once"));
}

TEST_F(AnimatorTest, ParametersAreTheSameByIdAndByName) {
    Animator* a = Make("animation/walker.json");
    a->SetBool(StringToHash("isMoving"), true);
    EXPECT_TRUE(a->GetBool("isMoving"));
    a->SetInteger("Speed", 3);
    EXPECT_EQ(a->GetInteger(StringToHash("Speed")), 3);

    // A parameter of the other type is not touched.
    a->SetInteger("isMoving", 0);
    // Had the integer 0 been written to the bool, this would read false.
    EXPECT_TRUE(a->GetBool("isMoving"));

    // Unknown names read as false and 0, and are reported once per controller however often they are used.
    for (int i = 0; i < 3; ++i) {
        // Each pass uses the unknown name twice, so six uses have to end up as a single log line.
        a->SetBool("aimUp", true);
        EXPECT_FALSE(a->GetBool("aimUp"));
    }
    EXPECT_EQ(log.Count(LogLevel::Info), 2u) << "one line for \"aimUp\", one for isMoving used as an int";
    EXPECT_TRUE(log.Contains(LogLevel::Info, "animation/walker.json: no bool parameter \"aimUp\""));
}

TEST_F(AnimatorTest, TransitionsAreTriedInTheOrderListed) {
    Animator* a = Make("animation/walker.json");
    // Both the first (isMoving) and the second (Speed > 1) transition of Idle hold: the first wins.
    a->SetBool("isMoving", true);
    a->SetInteger("Speed", 2);
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "Walk");
    EXPECT_EQ(renderer->sprite, S("c")) << "a new state starts at the beginning of its clip";

    // Speed is still 2, so as soon as Idle is entered its transition to Fast holds as well. It has
    // to wait for the next frame, which is why the machine is seen in Idle first.
    a->SetBool("isMoving", false);
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "Idle") << "one transition per frame";
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "Fast");
}

TEST_F(AnimatorTest, IntegerConditionsCompareWithTheThreshold) {
    WriteAsset("animation/pick.json", R"({
      "parameters": [ { "name": "n", "type": "int", "default": 1 } ],
      "states": [
        { "name": "Start", "transitions": [
            { "to": "Equal", "conditions": [ { "parameter": "n", "mode": "equals", "threshold": 5 } ] },
            { "to": "Greater", "conditions": [ { "parameter": "n", "mode": "greater", "threshold": 10 } ] },
            { "to": "Less", "conditions": [ { "parameter": "n", "mode": "less", "threshold": 0 } ] },
            { "to": "Other", "conditions": [ { "parameter": "n", "mode": "notEqual", "threshold": 1 } ] } ] },
        { "name": "Equal" }, { "name": "Greater" }, { "name": "Less" }, { "name": "Other" } ] })");
    // The comparisons are strict. With n = 10, "greater than 10" fails and the machine falls
    // through to notEqual 1, so Other; with n = 0, "less than 0" fails and it ends in Other too.
    // With n = 1 no condition holds and it stays in Start.
    struct Case {
        int n;
        const char* state;
    } cases[] = {{1, "Start"}, {5, "Equal"}, {10, "Other"}, {11, "Greater"}, {-1, "Less"}, {0, "Other"}};
    for (const Case& c : cases) {
        // Each case needs a new animator, because the states reached have no transitions and so no
        // way back to Start.
        Animator* a = Make("animation/pick.json");
        EXPECT_EQ(a->currentStateName(), "Start") << "the first state is the default";
        a->SetInteger("n", c.n);
        Frames(1);
        EXPECT_EQ(a->currentStateName(), c.state) << "n = " << c.n;
    }
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndDoNotRestartTheirState) {
    Animator* a = Make("animation/walker.json");
    a->SetBool("isMoving", true);
    Frames(1);
    ASSERT_EQ(a->currentStateName(), "Walk");

    // Walk's own transition (isMoving false) holds too, but any-state ones are tried first.
    a->SetBool("isMoving", false);
    a->SetBool("stunned", true);
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "Stunned");
    // The any-state condition still holds during these frames and names the state already running.
    // If it were taken again each time, stateTime would stay at 0 instead of reaching 0.75 s.
    Frames(3);
    EXPECT_EQ(a->currentStateName(), "Stunned");
    EXPECT_FLOAT_EQ(a->stateTime(), 3 * kFrame) << "the clip was not restarted while the condition held";

    // With the any-state condition gone, Stunned's own transition gets its turn and leads back to
    // Idle.
    a->SetBool("stunned", false);
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, AnExitTimeWaitsForTheClipToFinish) {
    Animator* a = Make("animation/walker.json");
    // The frame that takes the transition leaves the new clip at time 0, so the 0.75 s of
    // Destroying are counted from the next frame on.
    a->SetBool("destroy", true);
    Frames(1);
    ASSERT_TRUE(a->IsInState("Destroying"));
    // Three frames at 4 fps: 0.75 s.
    const char* shown[] = {"b", "c"};
    for (const char* s : shown) {
        Frames(1);
        EXPECT_TRUE(a->IsInState("Destroying"));
        EXPECT_EQ(renderer->sprite, S(s));
    }
    // This frame brings the clip to 0.75 s, a normalized time of 1. The transition has no
    // conditions, so its exit time of 1 alone lets it through, and Destroyed shows its sprite in
    // the same frame.
    Frames(1);
    EXPECT_TRUE(a->IsInState("Destroyed"));
    EXPECT_EQ(renderer->sprite, S("d"));
}

TEST_F(AnimatorTest, SpeedScalesPlayback) {
    // The state time is 0.25 s times the speed. Speed 2 gives 0.5 s and so the second sprite;
    // speed 4 gives a full second, where the loop is back at the first sprite while the time still
    // reads 1. A negative speed holds the clip at 0 and does not play it backwards.
    struct Case {
        float speed;
        const char* sprite;  // after one 0.25 s frame of Idle (a, b at 2 fps)
        float time;
    } cases[] = {{0, "a", 0}, {1, "a", 0.25f}, {2, "b", 0.5f}, {4, "a", 1}, {-1, "a", 0}};
    for (const Case& c : cases) {
        Animator* a = Make("animation/walker.json");
        a->speed = c.speed;
        Frames(1);
        EXPECT_EQ(renderer->sprite, S(c.sprite)) << "speed " << c.speed;
        EXPECT_FLOAT_EQ(a->stateTime(), c.time) << "speed " << c.speed;
    }
}

TEST_F(AnimatorTest, PausedGameTimeStopsTheAnimation) {
    Animator* a = Make("animation/walker.json");
    // Animations advance by scaled game time, so with a scale of 0 the three frames add nothing to
    // the clock.
    world.time().timeScale = 0;
    Frames(3);
    EXPECT_EQ(a->stateTime(), 0.f);
    EXPECT_EQ(renderer->sprite, S("a"));
}

TEST_F(AnimatorTest, AnAnimatorFromATemplateDrivesItsDrawer) {
    WriteAsset("templates/Walker.json", R"({
      "name": "Walker",
      "components": [ { "type": "SpriteRenderer" },
                      { "type": "Animator", "fields": { "controller": "animation/walker.json", "speed": 2 } } ] })");
    const Prefab* prefab = Assets::Load<Prefab>("templates/Walker.json");
    ASSERT_NE(prefab, nullptr);
    Entity* e = world.Instantiate(*prefab);
    auto* a = e->GetComponent<Animator>();
    auto* r = e->GetComponent<SpriteRenderer>();
    // Both pointers are checked before use. The fixture's renderer is still null here, since the
    // entity comes from a template and not from Make.
    ASSERT_TRUE(a && r);
    EXPECT_EQ(a->speed, 2.f);
    EXPECT_EQ(r->sprite, S("a"));
    // At speed 2 one frame advances the clip by 0.5 s, enough for b. At speed 1 it would still
    // show a, so this also proves that the authored speed is used.
    RunFrames(1, kFrame);
    EXPECT_EQ(r->sprite, S("b"));
}

TEST_F(AnimatorTest, FramesCanBeCutFromOneSheet) {
    WriteAsset("animation/sheet.json", R"({
      "states": [ { "name": "Spin", "fps": 4, "sheet": { "texture": "baked/sprites/coin.png",
                    "rects": [[0, 0, 8, 8], [8, 0, 8, 8]], "pixelsPerUnit": 8 } } ] })");
    Animator* a = Make("animation/sheet.json");
    ASSERT_NE(a->controller(), nullptr);
    ASSERT_NE(renderer->sprite, nullptr);
    // The sheet needs no sprite files: each rectangle becomes a frame with a sprite of its own. At
    // 4 fps one 0.25 s step moves on by exactly one rectangle, and 8 pixels at 8 pixels per unit
    // make a width of 1.
    EXPECT_EQ(renderer->sprite->texture, "baked/sprites/coin.png");
    EXPECT_EQ(renderer->sprite->rect, (Rect{0, 0, 8, 8}));
    Frames(1);
    EXPECT_EQ(renderer->sprite->rect, (Rect{8, 0, 8, 8}));
    EXPECT_EQ(renderer->sprite->worldSize().x, 1.f);
}

TEST_F(AnimatorTest, BadAnimationsFailToLoadWithOneLineNamingTheFault) {
    struct Case {
        const char* what;
        const char* json;
        const char* fragment;
    } cases[] = {
        {"unknown transition target",
         R"({ "states": [ { "name": "A", "transitions": [ { "to": "Nowhere" } ] } ] })",
         "states[0].transitions[0].to: unknown state \"Nowhere\""},
        {"unknown default state", R"({ "defaultState": "B", "states": [ { "name": "A" } ] })",
         "defaultState: unknown state \"B\""},
        {"unknown any-state target", R"({ "states": [ { "name": "A" } ], "anyState": [ { "to": "Z" } ] })",
         "anyState[0].to: unknown state \"Z\""},
        {"unknown sprite",
         R"({ "states": [ { "name": "A", "frames": ["sprites/a.json", "sprites/nope.json"] } ] })",
         "states[0].frames[1]: sprite \"sprites/nope.json\" could not be loaded"},
        {"unknown parameter",
         R"({ "states": [ { "name": "A", "transitions": [ { "to": "A",
              "conditions": [ { "parameter": "ghost", "mode": "true" } ] } ] } ] })",
         "conditions[0].parameter: unknown parameter \"ghost\""},
        {"mode of the wrong type",
         R"({ "parameters": [ { "name": "n", "type": "int" } ], "states": [ { "name": "A", "transitions": [
              { "to": "A", "conditions": [ { "parameter": "n", "mode": "true" } ] } ] } ] })",
         "mode \"true\" does not suit int parameter \"n\""},
        {"no states", R"({ "parameters": [] })", "states: an animation needs at least one state"},
        {"state twice", R"({ "states": [ { "name": "A" }, { "name": "A" } ] })",
         "state \"A\" is declared twice"},
    };
    // The running number gives each case its own asset path, so no case can be answered by the
    // result of an earlier one.
    int i = 0;
    for (const Case& c : cases) {
        std::string path = "animation/bad" + std::to_string(i++) + ".json";
        WriteAsset(path, c.json);
        // Cleared for each case, so that the count of one error below speaks for this load alone.
        log.Clear();
        EXPECT_EQ(Assets::Load<AnimatorController>(path), nullptr) << c.what;
        // Has to be an ASSERT: the next line takes element 0 of the error list, which must not be
        // empty.
        ASSERT_EQ(log.Count(LogLevel::Error), 1u) << c.what;
        const std::string line = log.Texts(LogLevel::Error)[0];
        EXPECT_NE(line.find(path), std::string::npos) << line;
        EXPECT_NE(line.find(c.fragment), std::string::npos) << line;
    }

    // An animator without a controller (its asset failed) stays quiet and harmless.
    Animator* a = Make("animation/bad0.json");
    // The file at bad0 is the first case above, whose load failed, so this animator has no
    // controller and no current state. Setting a parameter and running frames must do no harm.
    a->SetBool("open", true);
    Frames(2);
    EXPECT_EQ(a->currentStateName(), "");
    EXPECT_FALSE(a->IsInState(""));
}

TEST_F(AnimatorTest, TheDoorAndPropAnimationsReachTheStatesTheGameWaitsFor) {
    // Neither this controller nor the destroyable one is written by the test, so both must be
    // among the assets the fixture can load. Their parameter and state names are fixed by the
    // checks here, and so is the timing: the door must be open within 0.5 s and closed again
    // within 0.25 s.
    Animator* door = Make("animation/door.json");
    ASSERT_NE(door->controller(), nullptr);
    EXPECT_TRUE(door->IsInState("Closed"));
    door->SetBool(StringToHash("open"), true);
    Frames(2);
    EXPECT_TRUE(door->IsInState("Open"));
    door->SetBool("open", false);
    Frames(1);
    EXPECT_TRUE(door->IsInState("Closed"));

    Animator* prop = Make("animation/destroyable.json");
    ASSERT_NE(prop->controller(), nullptr);
    prop->SetBool(StringToHash("destroy"), true);
    // The prop has 0.75 s to play through to Destroyed.
    Frames(3);
    EXPECT_TRUE(prop->IsInState("Destroyed"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace mh
