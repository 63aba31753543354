/*
 * Looks up named shader properties and builds a material from a JSON asset. Loading visits the
 * shader name, then the two property groups, while the reader gathers errors. These are logged
 * together at the end, and a single one makes the whole load return null, so a half-read material
 * never gets out.
 */
#include "platform/render/Material.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/JsonFieldReader.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"

namespace mh {

float Material::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
}

// A colour that was never set reads as white, whereas a missing float reads as 0.
Color Material::GetColor(std::string_view name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::White() : it->second;
}

std::unique_ptr<Material> Material::LoadFromFile(const AssetFile& file) {
    nlohmann::json j;
    if (!ParseJsonFile(file, j)) return nullptr;
    if (!j.is_object()) {
        Log::Error(file.path + ": expected a JSON object at the top");
        return nullptr;
    }
    auto m = std::make_unique<Material>();
    JsonFieldReader reader(file.path, j);
    reader.Visit("shader", m->shader_);
    size_t n = 0;
    for (const char* group : {"floats", "colors"}) {
        // A group that cannot be opened is skipped and its map stays empty.
        if (!reader.BeginObject(group)) continue;
        const nlohmann::json& obj = j[group];
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (group[0] == 'f') {
                float v = 0;
                reader.Visit(it.key(), v);
                m->floats_[it.key()] = v;
            } else {
                Color c;
                reader.VisitColor(it.key(), c);
                m->colors_[it.key()] = c;
            }
            ++n;
        }
        reader.EndObject();
    }
    reader.CheckUnknownFields();
    for (auto& e : reader.Errors())
        Log::Error(e);
    return reader.Errors().empty() ? std::move(m) : nullptr;
}

}  // namespace mh
