/*
 * Builds queues of inactive copies from the authored list and serves requests from them. The build
 * runs once, set off by Start or by the first request, whichever comes first. A request finds its
 * queue by the template's id, takes the next component, switches its entity off if it is still
 * active, and resets its transform.
 */
#include "core/PoolManager.h"

#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Limits.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/Transform.h"
#include "platform/runtime/World.h"

namespace mh {

void Pool::Fields(FieldVisitor& v) {
    v("poolSize", poolSize);
    // Checked after the visit, on whatever value that left. A rejected size becomes 0, which still
    // makes a pool, but an empty one whose requests return null.
    if (poolSize < 0 || poolSize > kMaxPoolSize) {
        v.ReportError("poolSize", "must be from 0 to " + std::to_string(kMaxPoolSize));
        poolSize = 0;
    }
    v("prefab", prefab);
    v("componentType", componentType);
}

void PoolManager::Fields(FieldVisitor& v) {
    v("poolArray", poolArray);
}

void PoolManager::Start() {
    CreatePools();
}

void PoolManager::CreatePools() {
    if (poolsCreated_) return;
    // Set before the work starts, so a nested call made while copies are being created returns at
    // once instead of building again.
    poolsCreated_ = true;
    // Must precede the loop, because CreatePool hangs its anchors under this root.
    objectPoolRoot = &transform();
    for (size_t i = 0; i < poolArray.size(); ++i) {
        const Pool& pool = poolArray[i];
        if (!pool.prefab) {
            Log::Info("Object pool entry " + std::to_string(i) + " of " + name() + " has no template");
            continue;
        }
        CreatePool(*pool.prefab, pool.poolSize, pool.componentType);
    }
}

void PoolManager::CreatePool(const Prefab& prefab, int poolSize, const std::string& componentType) {
    int key = prefab.id();
    // The first entry for a template decides its size and component class. Leaving here also
    // avoids a second anchor.
    if (poolDictionary.contains(key)) return;

    Entity* anchor = world().CreateEntity(prefab.name() + "Anchor", &objectPoolRoot->entity());
    // The queue is created even if nothing is pushed, so later lookups still find the pool.
    PoolQueue& queue = poolDictionary[key];

    const ComponentInfo* info = ComponentRegistry::Instance().Find(componentType);
    // An unknown class does not stop the build: the copies are still made, and their entries are
    // null.
    if (!info) {
        Log::Info("Object pool for " + prefab.name() + ": no component class named \"" + componentType +
                  "\"");
    }
    // Limits the message below to one per pool, not one per copy.
    bool reportedMissing = false;

    for (int i = 0; i < poolSize; ++i) {
        Entity* copy = InstantiateInactive(world(), prefab, anchor);
        Component* taken = nullptr;
        if (copy && info) {
            // The handed-out component sits on the copy's root, like every pooled template's behaviour.
            for (const auto& c : copy->components())
                if (!c->IsDestroyRequested() && info->isInstance(*c)) {
                    // The first match in component order wins.
                    taken = c.get();
                    break;
                }
            if (!taken && !reportedMissing) {
                Log::Info("Object pool for " + prefab.name() + ": the template has no " + componentType +
                          " on its root");
                reportedMissing = true;
            }
        }
        // Null is pushed as well, so the queue length equals poolSize. With three copies the order
        // is 0, 1, 2, 0.
        queue.push(taken);
    }
}

Component* PoolManager::ReuseComponent(const Prefab* prefab, Vector3 position, float rotation) {
    // A component whose Start runs before ours may already ask for a copy.
    if (!poolsCreated_) CreatePools();

    // A null prefab takes the same path as an unknown one, so past the next test prefab is not
    // null.
    auto it = prefab ? poolDictionary.find(prefab->id()) : poolDictionary.end();
    if (it == poolDictionary.end()) {
        Log::Info("No object pool for " + (prefab ? prefab->name() : std::string("(none)")));
        return nullptr;
    }
    Component* component = GetComponentFromPool(it->second);
    if (!component) return nullptr;
    ResetObject(*component, position, rotation, *prefab);
    return component;
}

Component* PoolManager::GetComponentFromPool(PoolQueue& pool) {
    // Rotate indexes the queue and divides by its size, so an empty one must stop here.
    if (pool.empty()) return nullptr;
    // Straight back to the tail: the rotation is strict whether or not the copy is still in use.
    Component* component = pool.Rotate();
    // A recalled copy is switched off before it is moved, so the caller receives it inactive.
    if (component && component->entity().activeSelf()) component->entity().SetActive(false);
    return component;
}

// Only the transform is reset here; other values left from the last use are the caller's to set.
void PoolManager::ResetObject(Component& component, Vector3 position, float rotation, const Prefab& prefab) {
    Transform& t = component.transform();
    t.SetPosition(position);
    t.SetRotation(rotation);
    // Undoes any scaling from the copy's previous use.
    t.SetLocalScale(prefab.rootScale());
}

}  // namespace mh
