#pragma once
// Object templates and scenes: entity trees written as JSON.
//
//   { "name": "Door", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [0, 0, 0], "rotation": 0, "scale": [1, 1, 1],
//     "components": [ { "type": "Door", "enabled": true, "fields": { "isBossRoomDoor": false } } ],
//     "children": [ { "name": "Frame", ... }, { "template": "templates/Skull.json", "position": [0, 1] } ] }
//
// A child may be a whole other template ("template": path) with its own name, tag, layer, activity and
// transform overriding the template's. Fields that reference an entity or a component name a path from
// the template's root ("Frame", "Frame/Light", "Frame#SpriteRenderer"; "" is the root itself); they never
// reach outside the template. A scene is { "entities": [ node, ... ] } and its references start from a
// root entity's name.
//
// A template is checked completely when it is loaded (every component type, field and referenced asset),
// so Instantiate cannot fail on a template that loaded.
//
// Limits, each refused with one line naming the file and the node: a template (with the templates it
// names, expanded) holds at most kMaxTemplateEntities entities and nests at most kMaxTemplateDepth levels
// deep, counting the levels inside named templates; a scene holds at most kMaxTemplateEntities entities
// in all. So a file cannot make the loader recurse without end or a chain of templates that each hold
// two copies of the next expand to millions of entities. The biggest authored template has a few hundred.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Limits.h"
#include "platform/runtime/Math.h"

namespace mh {

class Entity;
class World;
class DetachedTree;
struct Scene;

class Prefab {
public:
    ~Prefab();
    static std::unique_ptr<Prefab> LoadFromFile(const AssetFile& file);
    // For tests and tools: a template from JSON text that is not a file.
    static std::unique_ptr<Prefab> FromJson(std::string_view pseudoPath, std::string_view jsonText);

    // The template's name (its root's name) and a number unique to it while the game runs.
    const std::string& name() const { return name_; }
    int id() const { return id_; }
    Vector3 rootScale() const { return rootScale_; }
    const std::string& path() const { return path_; }
    // Entities in one copy, and its levels (1 for a root alone).
    int entityCount() const { return entityCount_; }
    int depth() const { return depth_; }

    // A new copy of the whole tree, attached to parent (or the active scene's root).
    Entity* Instantiate(World& world, Entity* parent = nullptr) const;
    // Builds the copy into a detached tree under parent (a node of that tree, or null for its root).
    // Returns the copy's root; false-y with errors appended on failure.
    Entity* BuildInto(DetachedTree& tree, Entity* parent, std::vector<std::string>& errors) const;

    // The template's tree as the copies are built from it (Prefab.cpp).
    struct PlanNode;

private:
    Prefab();
    static std::unique_ptr<Prefab> FromParsed(std::string path, nlohmann::json j);
    std::string path_;
    std::string name_;
    int id_ = 0;
    Vector3 rootScale_{1, 1, 1};
    int entityCount_ = 1;
    int depth_ = 1;
    std::unique_ptr<nlohmann::json> json_;
    // Made once the trial build has checked the template: every copy after that is built from it.
    std::unique_ptr<PlanNode> plan_;
};

class SceneAsset {
public:
    ~SceneAsset();
    static std::unique_ptr<SceneAsset> LoadFromFile(const AssetFile& file);
    static std::unique_ptr<SceneAsset> FromJson(std::string_view pseudoPath, std::string_view jsonText);
    // The scene named name, from "scenes/<name>.json"; null (and logged) when missing or damaged.
    static const SceneAsset* Find(std::string_view name);

    // Creates the scene's entities in the world, inside scene.
    void Populate(World& world, Scene& scene) const;

private:
    SceneAsset();
    static std::unique_ptr<SceneAsset> FromParsed(std::string path, nlohmann::json j);
    std::string path_;
    std::unique_ptr<nlohmann::json> json_;
};

// Parses a JSON file below the asset roots; on failure logs "<path>: not valid JSON (...)" and returns false.
bool ParseJsonFile(const AssetFile& file, nlohmann::json& out);

}  // namespace mh
