#pragma once
// Stored objects loaded by name: "GameResources" is the template "resources/GameResources.json". Each World
// gets one copy of a stored object, made the first time it is asked for and kept inactive in the world's
// persistent scene, so its fields are loaded and shared but none of its per-frame hooks ever run. The copy
// goes when its World goes; asking again in the next World makes a new one.

#include <string>
#include <string_view>
#include <typeindex>

#include "platform/runtime/Entity.h"

namespace mh {

class Prefab;
class World;
struct Scene;

class Resources {
public:
    // The component of class T on the root of the stored object named name, in the current World. Null
    // (with an error line saying why) when the template is missing or damaged, or its root has no T.
    template <class T>
    static T* Load(std::string_view name) {
        Entity* root = LoadRoot(name);
        if (!root) return nullptr;
        if (T* component = root->GetComponent<T>()) return component;
        LogMissingComponent(name, typeid(T));
        return nullptr;
    }

    // The root entity of the stored object named name in the current World, or null (logged).
    static Entity* LoadRoot(std::string_view name);
    // The template a stored object is read from: "resources/<name>.json".
    static std::string TemplatePath(std::string_view name);

private:
    static void LogMissingComponent(std::string_view name, std::type_index type);
};

// A copy of a template that is inactive from the start: its components get OnCreate (and their authored
// fields) but no OnEnable, and Start waits until someone activates the copy. Attached under parent, or at
// the root of scene (the active scene when null). Null, with the errors logged, if the copy cannot be built.
Entity* InstantiateInactive(World& world, const Prefab& prefab, Entity* parent = nullptr,
                            Scene* scene = nullptr);

}  // namespace mh
