// The path from a material's named properties to the values its shader receives, against the game's own
// shader table and material assets.

#include <gtest/gtest.h>

#include "platform/render/Material.h"
#include "platform/runtime/Assets.h"
#include "platform/sdl/ShaderList.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

class MaterialShaderTest : public WorldTest {
protected:
    // A failed lookup is recorded as a test failure and yields an empty source, so callers can
    // hold a reference without a null check. The empty one is static because the reference
    // outlives this call.
    const ShaderSource& Shader(const char* name) {
        const ShaderList* list = Assets::Load<ShaderList>(ShaderList::kAssetPath);
        EXPECT_NE(list, nullptr);
        const ShaderSource* s = list ? list->Find(name) : nullptr;
        EXPECT_NE(s, nullptr) << name;
        static const ShaderSource none;
        return s ? *s : none;
    }
};

TEST_F(MaterialShaderTest, EveryShaderTheGameNamesIsInTheTableWithItsSources) {
    for (const char* name : {"Sprites/Default", "Sprites/VariableLit", "Sprites/Materialize"}) {
        SCOPED_TRACE(name);
        const ShaderSource& s = Shader(name);
        std::string text, error;
        EXPECT_TRUE(Assets::ReadText(s.vertex, text, error)) << s.vertex;
        // The searches below look in text as this second read leaves it, so the fragment source
        // has to be read last.
        EXPECT_TRUE(Assets::ReadText(s.fragment, text, error)) << s.fragment;
        // GLSL names the uniforms after the properties, so a renamed one would silently stop working.
        for (const ShaderFloatProperty& p : s.floats)
            EXPECT_NE(text.find("uniform float " + p.name + ";"), std::string::npos) << p.name;
        // A colour travels as a vec4. The declaration must match to the letter, spacing included,
        // as the search is for plain text.
        for (const ShaderColorProperty& p : s.colors)
            EXPECT_NE(text.find("uniform vec4 " + p.name + ";"), std::string::npos) << p.name;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// ResolveUniforms fills slots laid out by the shader's property lists, not by what the material
// holds, which is why the values are read by position.
TEST_F(MaterialShaderTest, PropertiesTakeTheMaterialsValueOrTheShadersDefault) {
    const ShaderSource& materialize = Shader("Sprites/Materialize");
    ASSERT_EQ(materialize.floats.size(), 1u);
    ASSERT_EQ(materialize.colors.size(), 1u);

    struct Case {
        const char* what;
        bool withMaterial;
        float dissolve;  // < 0: not set
        Color emission;  // alpha < 0: not set
        float wantDissolve;
        Color wantEmission;
    } cases[] = {
        {"no material: every default", false, -1, {0, 0, 0, -1}, 1, Color::White()},
        {"nothing set: every default", true, -1, {0, 0, 0, -1}, 1, Color::White()},
        {"both set", true, 0.25f, {2.5f, 1, 0, 1}, 0.25f, {2.5f, 1, 0, 1}},
        {"a colour above 1 passes unclamped", true, -1, {4, 0, 0, 1}, 1, {4, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Material m("Sprites/Materialize");
        // 0 is a real dissolve amount, so only a negative one skips the call and lets the shader's
        // default of 1 show.
        if (c.dissolve >= 0) m.SetFloat("_DissolveAmount", c.dissolve);
        if (c.emission.a >= 0) m.SetColor("_EmissionColor", c.emission);
        m.SetFloat("Alpha_Slider", 0.5f);  // not read by this shader: dropped
        // The first row passes null and must end the same as a material with nothing set.
        ShaderUniformValues v = ResolveUniforms(materialize, c.withMaterial ? &m : nullptr);
        // Still one float although two may have been set: Alpha_Slider has no slot in this shader.
        ASSERT_EQ(v.floats.size(), 1u);
        ASSERT_EQ(v.colors.size(), 1u);
        EXPECT_FLOAT_EQ(v.floats[0], c.wantDissolve);
        EXPECT_EQ(v.colors[0], c.wantEmission);
    }
}

// Dimmed and VariableLit use one shader and are told apart by the slider value each asset gives, 0
// against 1.
TEST_F(MaterialShaderTest, AuthoredMaterialsReachTheirShaders) {
    struct Case {
        const char* path;
        const char* shader;
        float alphaSlider;  // < 0: the shader has no such property
    } cases[] = {
        {"materials/Dimmed.json", "Sprites/VariableLit", 0},
        {"materials/VariableLit.json", "Sprites/VariableLit", 1},
        {"materials/Lit.json", "Sprites/Default", -1},
        {"materials/Default.json", "Sprites/Default", -1},
        {"materials/Materialize.json", "Sprites/Materialize", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Material* m = Assets::Load<Material>(c.path);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->shader(), c.shader);
        ShaderUniformValues v = ResolveUniforms(Shader(c.shader), m);
        // 0 is Dimmed's real value, so the test is for at least 0, not for above it.
        if (c.alphaSlider >= 0) {
            ASSERT_EQ(v.floats.size(), 1u);
            EXPECT_FLOAT_EQ(v.floats[0], c.alphaSlider);
        }
    }
    // A fade animates its own copy; the asset others share keeps its value.
    const Material* dimmed = Assets::Load<Material>("materials/Dimmed.json");
    auto fading = dimmed->MakeInstance();
    fading->SetFloat("Alpha_Slider", 0.6f);
    // Both are resolved after the copy is changed. Had the copy shared its values with the asset,
    // dimmed would read 0.6 too.
    EXPECT_FLOAT_EQ(ResolveUniforms(Shader("Sprites/VariableLit"), fading.get()).floats[0], 0.6f);
    EXPECT_FLOAT_EQ(ResolveUniforms(Shader("Sprites/VariableLit"), dimmed).floats[0], 0.f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace mh
