/*
 * Loads named templates once per World and hands back the same inactive copy on later requests.
 * LoadRoot looks in a cache shared by all worlds; on a miss it loads the Prefab and has
 * InstantiateInactive build it into a detached tree, switch its root off and attach it to the
 * persistent scene. Failures are logged and come back as null.
 */
#include "platform/runtime/Resources.h"

#include <algorithm>
#include <vector>

#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"

namespace mh {

namespace {

struct Stored {
    World* world;
    std::string name;
    // Reads null once the World that holds the copy is gone, so a new World at the same address never
    // sees the old copy.
    Weak<Entity> root;
};

std::vector<Stored>& Cache() {
    static std::vector<Stored> cache;
    return cache;
}

}  // namespace

std::string Resources::TemplatePath(std::string_view name) {
    return "resources/" + std::string(name) + ".json";
}

Entity* Resources::LoadRoot(std::string_view name) {
    if (!World::HasCurrent()) {
        Log::Error("Resources: no world to load " + std::string(name) + " into");
        return nullptr;
    }
    World& world = World::Current();
    auto& cache = Cache();
    // Dropping dead entries first means a match below has a live root; a copy that was destroyed
    // is simply made again.
    std::erase_if(cache, [](const Stored& s) { return !s.root; });
    for (const Stored& s : cache)
        if (s.world == &world && s.name == name) return s.root.Get();

    std::string path = TemplatePath(name);
    const Prefab* prefab = Assets::Load<Prefab>(path);
    if (!prefab) {
        Log::Error("Resources: cannot load " + std::string(name) + ": " + path + " is missing or damaged");
        return nullptr;
    }
    Entity* root = InstantiateInactive(world, *prefab, nullptr, world.persistentScene());
    if (!root) {
        Log::Error("Resources: cannot load " + std::string(name) + ": " + path + " could not be copied");
        return nullptr;
    }
    // Reached only on success, so a failed load is tried, and logged, again at the next request.
    cache.push_back({&world, std::string(name), root});
    return root;
}

void Resources::LogMissingComponent(std::string_view name, std::type_index type) {
    const ComponentInfo* info = ComponentRegistry::Instance().Find(type);
    // An unregistered type has no ComponentInfo; type.name() then stands in, in whatever spelling
    // the compiler gives it.
    std::string typeName = info ? info->name : type.name();
    Log::Error("Resources: " + TemplatePath(name) + " has no " + typeName + " component on its root");
}

Entity* InstantiateInactive(World& world, const Prefab& prefab, Entity* parent, Scene* scene) {
    DetachedTree tree(&world);
    std::vector<std::string> errors;
    Entity* root = prefab.BuildInto(tree, nullptr, errors);
    if (!root) {
        // Only possible if an asset the template uses was forgotten since it loaded.
        for (const std::string& e : errors)
            Log::Error(e);
        return nullptr;
    }
    // Must come before Attach: the tree enters the world already inactive, which keeps OnEnable
    // from running.
    root->SetActive(false);
    return world.Attach(std::move(tree), parent, scene);
}

}  // namespace mh
