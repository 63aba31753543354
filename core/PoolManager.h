#pragma once
// The object pool of the game scene. Before the scene's first frame it makes a fixed number of inactive
// copies of every pooled template (ammunition, effects, sound players) and from then on hands them out in
// strict rotation, so no pooled entity is created or destroyed during play. Asking for more copies than
// a pool holds recalls the oldest one, still in use or not.
//
// The copies belong to the pool for the life of the scene: callers switch them on and off, never destroy
// them.

#include <string>
#include <unordered_map>
#include <vector>

#include "core/SingletonComponent.h"
#include "platform/runtime/Math.h"

namespace mh {

class Prefab;
class Transform;

// The copies of one pool in their order of rotation: a first-in-first-out queue that never grows once
// made, so handing out a copy costs no allocation.
class PoolQueue {
public:
    void push(Component* component) { items_.push_back(component); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // The copy at the head, which goes straight to the tail.
    Component* Rotate() {
        Component* c = items_[head_];
        head_ = (head_ + 1) % items_.size();
        return c;
    }

private:
    std::vector<Component*> items_;
    size_t head_ = 0;
};

// One authored pool: poolSize copies of prefab, handing out their component of the class componentType.
struct Pool {
    int poolSize = 0;
    const Prefab* prefab = nullptr;
    std::string componentType;

    void Fields(FieldVisitor& v);
};

class PoolManager : public SingletonComponent<PoolManager> {
public:
    // Authored: the pools to create, in order; a second entry for a template already pooled adds nothing.
    std::vector<Pool> poolArray;
    // The pool manager's own entity, parent of every pool's anchor.
    Transform* objectPoolRoot = nullptr;
    // Keyed by Prefab::id(). Entries are null when the pool's componentType names no component of the
    // copies (an authoring fault, logged when the pool is made).
    std::unordered_map<int, PoolQueue> poolDictionary;

    void Fields(FieldVisitor& v) override;
    void Start() override;

    // The next copy of prefab's pool, placed at position with rotation (degrees) and the template's scale,
    // and inactive: the caller sets it up and then activates its entity. Null when prefab has no pool
    // ("No object pool for <name>" is logged) or the pool's entries are empty.
    Component* ReuseComponent(const Prefab* prefab, Vector3 position, float rotation);

private:
    void CreatePools();
    void CreatePool(const Prefab& prefab, int poolSize, const std::string& componentType);
    Component* GetComponentFromPool(PoolQueue& pool);
    static void ResetObject(Component& component, Vector3 position, float rotation, const Prefab& prefab);

    bool poolsCreated_ = false;
};

}  // namespace mh
