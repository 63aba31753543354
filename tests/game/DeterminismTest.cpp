// The same seed and the same input give the same run; changing only how things look (more particles,
// other sound pitches) leaves the gameplay exactly as it was; another seed gives another dungeon.

#include <gtest/gtest.h>

#include "app/HeadlessBackend.h"
#include "app/StateHash.h"
#include "platform/headless/InputScript.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// Draws from every cosmetic stream every frame, as a busier effect or a different sound would.
class CosmeticNoise : public Component {
public:
    void Update() override {
        for (int i = 0; i < 50; ++i) {
            Random::Range(RandomStream::Particles, 0.f, 1.f);
            Random::Range(RandomStream::Pitch, 0, 100);
            Random::Range(RandomStream::Shake, -1.f, 1.f);
        }
    }
};

class DeterminismTest : public test::WorldTest {
protected:
    DeterminismTest() { ComponentRegistry::Instance().Register<CosmeticNoise>("CosmeticNoise"); }

    // A fresh world running the game scene for a few seconds of scripted walking, rolling and aiming.
    uint64_t Run(uint64_t seed, bool cosmeticNoise) {
        World run;
        run.SeedRun(seed);
        HeadlessBackend backend(run);
        InputScript script;
        script.Stick(5, "move", {1, 0.3f})
            .Stick(60, "look", {0, 1})
            .Press(80, Key::Space)
            .Stick(120, "move", {-0.5f, -1})
            .Stick(150, "look", {0, 0})
            .Stick(200, "move", {0, 0});
        backend.SetScript(std::move(script));
        run.LoadScene("MainGameScene");
        if (cosmeticNoise) run.CreateEntity("Noise")->AddComponent<CosmeticNoise>();
        backend.RunFrames(240);
        return GameplayStateHash(run);
    }
};

TEST_F(DeterminismTest, TheSameSeedAndScriptGiveTheSameRunAndLooksNeverChangeIt) {
    uint64_t first = Run(4242, false);
    EXPECT_EQ(Run(4242, false), first) << "the same seed and input twice";
    EXPECT_EQ(Run(4242, true), first) << "cosmetic draws left the gameplay alone";
    EXPECT_NE(Run(4243, false), first) << "another seed is another run";
}

}  // namespace
}  // namespace mh
