#pragma once
// Small helpers for reading the JSON that the Tiled editor writes (maps and tilesets): custom property
// arrays and paths relative to the file that names them.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace mh::tiled {

// Tiled writes custom properties as [{"name": ..., "type": ..., "value": ...}]; the value of the one named
// name, or null when the owner has no such property.
const nlohmann::json* FindProperty(const nlohmann::json& owner, std::string_view name);

// The asset path of a file named relative to another asset: ("rooms/a.tmj", "../tilesets/d.tsj") gives
// "tilesets/d.tsj". Empty when the result would leave the assets folder.
std::string ResolveRelative(std::string_view fromAssetPath, std::string_view relative);

// The class of a map object: Tiled 1.9 writes "class", 1.8 and 1.10 write "type".
std::string ClassOf(const nlohmann::json& object);

}  // namespace mh::tiled
