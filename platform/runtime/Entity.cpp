/*
 * Ties an entity to its components, its place in the transform tree and its world. Until the
 * entity is attached, changes only touch its own state; afterwards the world is told of them as
 * well.
 */
#include "platform/runtime/Entity.h"

#include "platform/runtime/Component.h"
#include "platform/runtime/World.h"

namespace mh {

Entity::Entity(std::string name, World* world) : name_(std::move(name)), world_(world), transform_(*this) {}

Entity::~Entity() {
    // Children are owned by the world, not by their parent; only the links go here.
    if (transform_.parent_) std::erase(transform_.parent_->children_, &transform_);
    // Without this, a child that outlives its parent would later reach into a freed list of
    // children.
    for (Transform* c : transform_.children_)
        c->parent_ = nullptr;
}

Entity* Entity::parent() const {
    return transform_.parent_ ? &transform_.parent_->entity() : nullptr;
}

Component* Entity::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Set before the world hears of the component, since its hooks may ask for the entity.
    c->entity_ = this;
    components_.push_back(std::move(component));
    if (attached_) world_->OnComponentAdded(*c);
    return c;
}

void Entity::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (attached_) {
        world_->ActivationChanged(*this);
    } else {
        Entity* p = parent();
        // Switched on under an inactive parent, the entity has activeSelf_ true but
        // activeInHierarchy_ false.
        activeInHierarchy_ = activeSelf_ && (!p || p->activeInHierarchy_);
    }
}

void Entity::UpdateActiveInHierarchyFromParent() {
    if (attached_) {
        world_->ActivationChanged(*this);
    } else {
        Entity* p = parent();
        activeInHierarchy_ = activeSelf_ && (!p || p->activeInHierarchy_);
    }
}

Entity* Entity::FindChild(std::string_view path) const {
    Transform* t = transform_.Find(path);
    return t ? &t->entity() : nullptr;
}

}  // namespace mh
