#pragma once
// A thing in a scene: a name, a tag, a physics layer, an active flag, a transform and an ordered list of
// components. Entities are made by World::CreateEntity or World::Instantiate and destroyed by
// World::Destroy; the world owns them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Transform.h"

namespace mh {

class Component;
class World;
struct Scene;

class Entity : public Object {
public:
    Entity(std::string name, World* world);
    ~Entity() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    // Physics layer, 0 … 31.
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Deactivating disables the components of this entity and its descendants and stops their routines.
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Entity* parent() const;
    World& world() const { return *world_; }
    // Goes up whenever this entity or one below it is attached, moved to another parent, switched on or
    // off or asked to be destroyed, or gains, switches, or loses a component, so a cache of what is below
    // an entity (an interface tree) knows when to look again.
    uint64_t subtreeVersion() const { return subtreeVersion_; }
    Scene* scene() const { return scene_; }

    // --- Components ---------------------------------------------------------------------------------
    // Adds a component; in a live entity its OnCreate (and OnEnable, if active) run at once. Added to an
    // entity that is being destroyed, it is created but never enabled, and goes with the entity.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The first component that is a T (T may be an interface), or null. Components asked to be
    // destroyed are skipped.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) out.push_back(t);
    }
    // This entity first, then its descendants depth-first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (auto* t = child->entity().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // This entity first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Entity* e = this; e; e = e->parent())
            if (auto* t = e->GetComponent<T>()) return t;
        return nullptr;
    }
    // The descendant at a '/'-separated path of names, or null.
    Entity* FindChild(std::string_view path) const;

private:
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents(out);
        for (Transform* child : transform_.children())
            child->entity().CollectInChildren(out, includeInactive);
    }
    void UpdateActiveInHierarchyFromParent();

    friend class World;
    friend class Transform;
    friend class Component;
    friend class DetachedTree;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool attached_ = false;  // registered with the world (templates are built detached first)
    uint64_t subtreeVersion_ = 0;
    World* world_;
    Scene* scene_ = nullptr;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return entity_->GetComponent<T>();
}

}  // namespace mh
