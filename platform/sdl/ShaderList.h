#pragma once
// The authored shader table, assets/shaders/shaders.json: for every shader name a material may carry
// ("Sprites/Default", "Sprites/VariableLit", ...), its GLSL ES 3.00 sources and the properties it reads,
// with their defaults. GLSL ES has no uniform initialisers, so the defaults live here and a material that
// leaves a property unset draws with the default.
//
//   { "shaders": [ { "name": "Sprites/VariableLit", "vertex": "shaders/sprite.vert",
//                    "fragment": "shaders/variableLit.frag",
//                    "floats": [ { "name": "Alpha_Slider", "value": 1 } ],
//                    "colors": [ { "name": "_EmissionColor", "value": [1, 1, 1, 1] } ] } ] }
//
// A property name is also the uniform's name in the shader source.

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"

namespace mh {

class Material;

struct ShaderFloatProperty {
    std::string name;
    float value = 0;
    void Fields(FieldVisitor& v) {
        v("name", name);
        v("value", value);
    }
};

struct ShaderColorProperty {
    std::string name;
    Color value = Color::White();
    void Fields(FieldVisitor& v) {
        v("name", name);
        v("value", value);
    }
};

struct ShaderSource {
    std::string name;
    std::string vertex;    // asset path of the vertex stage
    std::string fragment;  // asset path of the fragment stage
    std::vector<ShaderFloatProperty> floats;
    std::vector<ShaderColorProperty> colors;
    void Fields(FieldVisitor& v) {
        v("name", name);
        v("vertex", vertex);
        v("fragment", fragment);
        v("floats", floats);
        v("colors", colors);
    }
};

struct ShaderList : DataAsset {
    static constexpr const char* kAssetPath = "shaders/shaders.json";
    // The shader of a material that names none, or one the table lacks.
    static constexpr const char* kDefaultShader = "Sprites/Default";

    std::vector<ShaderSource> shaders;
    void Fields(FieldVisitor& v) { v("shaders", shaders); }

    // Null when the table has no shader of that name.
    const ShaderSource* Find(std::string_view name) const;
};

// The values a shader's properties take for one material, in the order the shader lists them: the
// material's own value where it sets the property, the shader's default otherwise. Properties the material
// sets but the shader does not read are dropped. A null material takes every default.
struct ShaderUniformValues {
    std::vector<float> floats;
    std::vector<Color> colors;
};
ShaderUniformValues ResolveUniforms(const ShaderSource& shader, const Material* material);

}  // namespace mh
