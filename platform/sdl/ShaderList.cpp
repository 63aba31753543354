/*
 * Finds a shader entry by name and merges its property defaults with a material's own values,
 * keeping the shader's property order.
 */
#include "platform/sdl/ShaderList.h"

#include "platform/render/Material.h"

namespace mh {

const ShaderSource* ShaderList::Find(std::string_view name) const {
    // The search runs in table order, so the first of two entries sharing a name wins.
    for (const ShaderSource& s : shaders)
        if (s.name == name) return &s;
    return nullptr;
}

ShaderUniformValues ResolveUniforms(const ShaderSource& shader, const Material* material) {
    ShaderUniformValues out;
    out.floats.reserve(shader.floats.size());
    for (const ShaderFloatProperty& p : shader.floats)
        out.floats.push_back(material && material->HasFloat(p.name) ? material->GetFloat(p.name) : p.value);
    out.colors.reserve(shader.colors.size());
    for (const ShaderColorProperty& p : shader.colors) {
        bool set = material && material->colors().find(p.name) != material->colors().end();
        out.colors.push_back(set ? material->GetColor(p.name) : p.value);
    }
    return out;
}

}  // namespace mh
