// The materialize effect over exact frame times: the dissolve amount written each frame, the emission
// colour, the normal material coming back, and runs side by side.

#include "items/MaterializeEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameResources.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// A caller as the chests and enemies are: it starts the routine before its first frame and waits for it.
class Materializer : public Component {
public:
    // Make fills these fields after AddComponent; that works because Run reads them only once
    // Start has run, at the first tick.
    std::vector<SpriteRenderer*> sprites;
    Color color;
    float time = 1;
    const Material* normal = nullptr;
    bool done = false;

    void Start() override { StartRoutine(Run()); }
    Routine Run() {
        co_await MaterializeEffect::MaterializeRoutine(GameResources::Instance()->materializeShader, color,
                                                       time, sprites, normal);
        done = true;
    }
};

class MaterializeEffectTest : public test::WorldTest {
protected:
    // A glow brighter than white, as authored for chests.
    const Color kGlow{2.f, 1.4f, 0.5f, 1.f};

    Materializer* Make(float time, int spriteCount) {
        Entity* e = world.CreateEntity("Materializing");
        auto* m = e->AddComponent<Materializer>();
        for (int i = 0; i < spriteCount; ++i)
            m->sprites.push_back(world.CreateEntity("Sprite", e)->AddComponent<SpriteRenderer>());
        m->color = kGlow;
        m->time = time;
        m->normal = Lit();
        return m;
    }
    // The tests compare this pointer with sharedMaterial(), so they rely on each load of the path
    // giving the same object.
    static const Material* Lit() { return Assets::Load<Material>("materials/Lit.json"); }
};

TEST_F(MaterializeEffectTest, TheDissolveAmountClimbsByFrameTimeAndTheNormalMaterialReturnsAFrameLater) {
    // The amount is elapsed time over effect time and isn't held at 1: 0.25 s into a 0.1 s effect
    // gives 2.5. An effect time of zero gives 1 in the first frame, where a plain division would
    // have no finite result.
    struct Case {
        const char* what;
        float time;
        float frame;
        std::vector<float> amounts;  // after each frame, before the normal material comes back
    } cases[] = {{"a second in quarter-second frames", 1.f, 0.25f, {0.25f, 0.5f, 0.75f, 1.f}},
                 {"a frame longer than the effect", 0.1f, 0.25f, {2.5f}},
                 {"no time at all", 0.f, 0.25f, {1.f}}};
    ASSERT_EQ(GameResources::Instance()->materializeShader, "Sprites/Materialize");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Materializer* m = Make(c.time, 2);
        for (size_t f = 0; f < c.amounts.size(); ++f) {
            world.Tick(c.frame);
            const Material* material = m->sprites[0]->sharedMaterial();
            ASSERT_NE(material, Lit());
            EXPECT_EQ(material->shader(), "Sprites/Materialize");
            EXPECT_FLOAT_EQ(material->GetFloat("_DissolveAmount"), c.amounts[f]) << "frame " << f;
            EXPECT_EQ(material->GetColor("_EmissionColor"), kGlow);
            // One material serves both sprites of a run, so they dissolve together.
            EXPECT_EQ(m->sprites[1]->sharedMaterial(), material);
            EXPECT_FALSE(m->done);
        }
        world.Tick(c.frame);
        EXPECT_EQ(m->sprites[0]->sharedMaterial(), Lit());
        EXPECT_EQ(m->sprites[1]->sharedMaterial(), Lit());
        EXPECT_TRUE(m->done);
        world.Destroy(&m->entity());
        world.Flush();
    }
}

TEST_F(MaterializeEffectTest, WithoutSpritesOnlyTheTimeRuns) {
    Materializer* m = Make(1.f, 0);
    // Four frames of 0.25 s use up the whole second, yet done waits for the fifth, the same extra
    // frame as with sprites.
    RunFrames(4, 0.25f);
    EXPECT_FALSE(m->done);
    RunFrames(1, 0.25f);
    EXPECT_TRUE(m->done);
}

TEST_F(MaterializeEffectTest, RunsSideBySideKeepTheirOwnMaterialAndADestroyedSpriteIsLeftOut) {
    Materializer* first = Make(1.f, 2);
    Materializer* second = Make(0.5f, 1);
    // The same 0.25 s is a quarter of the first run's second but half of the other's 0.5 s; one
    // material between them could not hold both amounts.
    RunFrames(1, 0.25f);
    const Material* firstMaterial = first->sprites[0]->sharedMaterial();
    const Material* secondMaterial = second->sprites[0]->sharedMaterial();
    EXPECT_NE(firstMaterial, secondMaterial);
    EXPECT_FLOAT_EQ(firstMaterial->GetFloat("_DissolveAmount"), 0.25f);
    EXPECT_FLOAT_EQ(secondMaterial->GetFloat("_DissolveAmount"), 0.5f);

    // The pointer stays in first->sprites after the sprite is gone, so the routine must leave it
    // out when the normal material returns; from here on the test reads only sprites[0].
    world.Destroy(&first->sprites[1]->entity());
    // Five frames in all: the first run reaches 1 in the fourth and ends in the fifth, the second
    // reaches 1 in the second and ends in the third.
    RunFrames(4, 0.25f);
    EXPECT_TRUE(first->done);
    EXPECT_TRUE(second->done);
    EXPECT_EQ(first->sprites[0]->sharedMaterial(), Lit());
    EXPECT_EQ(second->sprites[0]->sharedMaterial(), Lit());
}

}  // namespace
}  // namespace mh
