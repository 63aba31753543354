/*
 * Runs worlds through HeadlessBackend without a window or a person at the controls and checks what
 * comes out: input as components see it in Update, repeatable runs, scripts parsed from JSON, draw
 * order and materials per drawer. A script is built first and handed over with SetScript;
 * RunFrames then plays it into the world while small components record it or move by it. The
 * fixture tests use the world of WorldTest, whereas the determinism test builds and seeds a new
 * world for each run. The JSON test needs no world and applies its script to an InputState
 * directly.
 */
#include "app/HeadlessBackend.h"

#include <gtest/gtest.h>

#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

// Records, per frame, what the input looked like from inside Update.
class InputProbe : public Component {
public:
    struct Seen {
        uint64_t frame;
        bool eDown, eHeld, eUp, mouseDown;
        Vector2 move;
    };
    std::vector<Seen> seen;
    // Adds one record per Update, so a probe made before the first frame holds frame i + 1 at
    // index i.
    void Update() override {
        seen.push_back({Time::FrameCount(), Input::GetKeyDown(Key::E), Input::GetKey(Key::E),
                        Input::GetKeyUp(Key::E), Input::GetMouseButtonDown(0), Input::Stick("move")});
    }
};

// Walks by the move stick plus a random wobble: its path depends on both the script and the seed.
class Wanderer : public Component {
public:
    void Update() override {
        Vector2 move = Input::Stick("move");
        Vector3 p = transform().position();
        p += Vector3(move.x, move.y, 0) * Time::DeltaTime() * 4.f;
        // The wobble is drawn every frame, even with the stick at rest, so two seeds part from the
        // first frame on.
        p += Vector3(Random::Range(RandomStream::Dungeon, -0.1f, 0.1f),
                     Random::Range(RandomStream::Dungeon, -0.1f, 0.1f), 0);
        transform().SetPosition(p);
    }
};

TEST_F(WorldTest, ScriptedKeysGiveDownHeldAndUpOnTheRightFrames) {
    HeadlessBackend backend(world);
    InputScript script;
    // E goes down on frame 3 for 2 frames: down on 3, held on 3 and 4, up on 5. A stick keeps its
    // value until the next event, so the 1 set on frame 2 still reads 1 on frames 3 and 4.
    script.Press(3, Key::E, 2).MouseButton(4, 0, true).Stick(2, "move", {1, 0}).Stick(5, "move", {0, 0});
    backend.SetScript(script);
    auto* probe = world.CreateEntity("probe")->AddComponent<InputProbe>();
    backend.RunFrames(6);

    // This has to stop the test on a mismatch, because the loop below indexes seen by the expected
    // rows.
    ASSERT_EQ(probe->seen.size(), 6u);
    struct Row {
        uint64_t frame;
        bool down, held, up, mouse;
        float moveX;
    } expected[] = {
        {1, false, false, false, false, 0}, {2, false, false, false, false, 1},
        {3, true, true, false, false, 1},   {4, false, true, false, true, 1},
        {5, false, false, true, false, 0},  {6, false, false, false, false, 0},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& s = probe->seen[i];
        SCOPED_TRACE("frame " + std::to_string(expected[i].frame));
        EXPECT_EQ(s.frame, expected[i].frame);
        EXPECT_EQ(s.eDown, expected[i].down);
        EXPECT_EQ(s.eHeld, expected[i].held);
        EXPECT_EQ(s.eUp, expected[i].up);
        EXPECT_EQ(s.mouseDown, expected[i].mouse);
        EXPECT_FLOAT_EQ(s.move.x, expected[i].moveX);
    }
}

// Plays one run of 120 frames and gives the end position by value, since the world and its entity
// end with this function.
Vector3 RunWanderer(uint64_t seed, const InputScript& script) {
    World world;
    // Seeding comes before the frames, or the second run would go on from the numbers the first
    // one left.
    Random::InitState(seed);
    HeadlessBackend backend(world);
    backend.SetScript(script);
    Entity* e = world.CreateEntity("wanderer");
    e->AddComponent<Wanderer>();
    backend.RunFrames(120);
    return e->transform().position();
}

TEST(HeadlessDeterminism, SameSeedAndScriptGiveTheSameRun) {
    InputScript script;
    script.Stick(10, "move", {1, 0.5f}).Stick(60, "move", {-1, 0}).Stick(100, "move", {0, 0});
    Vector3 a = RunWanderer(7, script);
    Vector3 b = RunWanderer(7, script);
    Vector3 c = RunWanderer(8, script);
    EXPECT_EQ(a, b);
    // Only the seed differs here, so this shows that the wobble reaches the position and the
    // equality above is not trivial.
    EXPECT_NE(a, c);
}

TEST(InputScriptJson, ParsesEveryEventKindAndNamesTheBadOne) {
    std::string error;
    // An event without "down" is a press: Escape goes down on frame 1 and is released on frame 2,
    // while mouse button 1 gets no release and is still held after frame 5.
    auto ok = InputScript::FromJson(R"({"events": [
        {"frame": 1, "key": "Escape"}, {"frame": 2, "key": "Escape", "down": false},
        {"frame": 3, "mouse": 1}, {"frame": 3, "pointer": [10, 20]}, {"frame": 4, "wheel": [0, -1]},
        {"frame": 5, "stick": "look", "value": [0.5, -0.5]}, {"frame": 5, "button": "fire"}]})",
                                    error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->lastFrame(), 5u);
    InputState state;
    for (uint64_t f = 1; f <= 5; ++f) {
        // Each frame is begun before its events are applied, in rising order, as the state read
        // afterwards is the sum of all five frames.
        state.BeginFrame();
        ok->Apply(f, state);
    }
    EXPECT_TRUE(state.GetMouseButton(1));
    EXPECT_EQ(state.pointerPosition(), Vector2(10, 20));
    EXPECT_EQ(state.Stick("look"), Vector2(0.5f, -0.5f));
    EXPECT_FALSE(state.GetKey(Key::Escape));
    EXPECT_TRUE(state.GetButtonFrom("fire", InputSource::Script));

    // Each text must be refused with a message containing its fragment. In the fourth, both events
    // are incomplete and the first one must be the one named.
    struct Case {
        const char* text;
        const char* fragment;
    } bad[] = {
        {"not json", "expected"},
        {R"({"events": [{"key": "E"}]})", "events[0]: needs a frame"},
        {R"({"events": [{"frame": 1, "key": "Hyper"}]})", "unknown key Hyper"},
        {R"({"events": [{"frame": 1}, {"frame": 2, "stick": "move"}]})", "events[0]"},
        {R"({"events": [{"frame": 1, "key": "E", "down": "yes"}]})", "down must be true or false"},
    };
    for (const auto& c : bad) {
        // Emptied so that a message left by the previous case cannot satisfy the search.
        error.clear();
        EXPECT_FALSE(InputScript::FromJson(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

TEST_F(WorldTest, DrawListFollowsSortingLayersThenOrder) {
    HeadlessBackend backend(world);
    backend.recordDrawList = true;
    backend.SetSortingLayers({"Background", "Default", "Front"});
    Sprite sprite;
    auto add = [&](const char* name, const char* layer, int order) {
        auto* r = world.CreateEntity(name)->AddComponent<SpriteRenderer>();
        r->sprite = &sprite;
        r->sortingLayerName = layer;
        r->sortingOrder = order;
        return r;
    };
    // Added out of order, so creation order cannot pass for sorting. The layer outweighs the
    // order: "back" with 10 comes first and "front" with -5 comes last.
    add("front", "Front", -5);
    add("default2", "Default", 2);
    add("back", "Background", 10);
    add("default1", "Default", 1);
    // A disabled drawer must be missing from the list altogether.
    add("hidden", "Default", 0)->SetEnabled(false);
    backend.RunFrames(1);
    std::vector<std::string> names;
    for (const auto& item : backend.drawList())
        names.push_back(item.drawer->name());
    EXPECT_EQ(names, (std::vector<std::string>{"back", "default1", "default2", "front"}));
}

TEST_F(WorldTest, ChangingOneDrawersMaterialLeavesTheSharedOneAlone) {
    WriteAsset("materials/lit.json", R"({"shader": "Sprites/VariableLit", "floats": {"Alpha_Slider": 1}})");
    const Material* lit = Assets::Load<Material>("materials/lit.json");
    ASSERT_NE(lit, nullptr);
    auto* a = world.CreateEntity("a")->AddComponent<SpriteRenderer>();
    auto* b = world.CreateEntity("b")->AddComponent<SpriteRenderer>();
    a->SetSharedMaterial(lit);
    b->SetSharedMaterial(lit);
    // Asking for material() gives this drawer a material of its own, which its sharedMaterial()
    // returns from then on; b and the loaded asset keep the value 1.
    a->material().SetFloat("Alpha_Slider", 0.25f);
    EXPECT_FLOAT_EQ(a->sharedMaterial()->GetFloat("Alpha_Slider"), 0.25f);
    EXPECT_FLOAT_EQ(b->sharedMaterial()->GetFloat("Alpha_Slider"), 1.f);
    EXPECT_FLOAT_EQ(lit->GetFloat("Alpha_Slider"), 1.f);
    EXPECT_EQ(a->sharedMaterial()->shader(), "Sprites/VariableLit");
}

}  // namespace
}  // namespace mh
