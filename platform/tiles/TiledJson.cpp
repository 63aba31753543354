/*
 * Helpers for reading map editor JSON: custom properties, paths relative to another asset, and
 * class names. Absent or unusable input gives null or an empty string.
 */
#include "platform/tiles/TiledJson.h"

#include <filesystem>

namespace mh::tiled {

const nlohmann::json* FindProperty(const nlohmann::json& owner, std::string_view name) {
    auto props = owner.find("properties");
    if (props == owner.end() || !props->is_array()) return nullptr;
    for (const auto& p : *props) {
        if (!p.is_object()) continue;
        auto n = p.find("name");
        if (n == p.end() || !n->is_string() || n->get<std::string>() != name) continue;
        auto v = p.find("value");
        // Points into owner, so it lasts only while owner does; the first entry with the name
        // decides, even without a value.
        return v == p.end() ? nullptr : &*v;
    }
    return nullptr;
}

std::string ResolveRelative(std::string_view fromAssetPath, std::string_view relative) {
    std::filesystem::path base = std::filesystem::path(std::string(fromAssetPath)).parent_path();
    // "maps/a/room.json" with "../x.json" gives "maps/x.json"; any ".." left after normalising
    // would climb out of the asset root.
    std::filesystem::path joined = (base / std::string(relative)).lexically_normal();
    if (joined.empty() || joined.is_absolute()) return {};
    for (const auto& part : joined)
        if (part == "..") return {};
    return joined.generic_string();
}

std::string ClassOf(const nlohmann::json& object) {
    // "class" wins over "type" unless it is empty.
    for (const char* key : {"class", "type"}) {
        auto it = object.find(key);
        if (it != object.end() && it->is_string() && !it->get<std::string>().empty())
            return it->get<std::string>();
    }
    return {};
}

}  // namespace mh::tiled
