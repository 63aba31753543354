#pragma once
// A shader name with named float and colour properties ("Alpha_Slider", "_EmissionColor",
// "_DissolveAmount"). Authored materials are data assets, shared and read-only; a component that animates a
// property makes its own copy (MakeInstance) so other drawers keep theirs.
//
//   { "shader": "Sprites/VariableLit", "floats": { "Alpha_Slider": 0 }, "colors": { "_EmissionColor":
//   "#ffffff" } }

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Math.h"

namespace mh {

class Material {
public:
    Material() = default;
    explicit Material(std::string shader) : shader_(std::move(shader)) {}

    static std::unique_ptr<Material> LoadFromFile(const AssetFile& file);
    // A private copy for one drawer; starts with this material's values.
    std::shared_ptr<Material> MakeInstance() const { return std::make_shared<Material>(*this); }

    const std::string& shader() const { return shader_; }
    void SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
    // 0 for a property never set.
    float GetFloat(std::string_view name) const;
    bool HasFloat(std::string_view name) const { return floats_.find(name) != floats_.end(); }
    void SetColor(std::string_view name, Color value) { colors_[std::string(name)] = value; }
    Color GetColor(std::string_view name) const;
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }

private:
    std::string shader_ = "Sprites/Default";
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace mh
