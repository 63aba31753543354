#pragma once
// Base of the scene-wide managers that exist once and are reached from anywhere through T::Instance():
// the game manager, dungeon builder, dungeon map, enemy spawner, object pool, music manager, sound effect
// manager and high-score manager.
//
// The first instance created registers itself; any later one destroys its own entity when it is created.
// The registration is a Weak<T>, so an instance that has been destroyed (or asked to be) reads as absent
// and the next scene's manager registers without anyone having to clear it. Nothing keeps a manager alive
// across scene changes: each scene brings its own.
//
// A derived class that overrides OnCreate calls the base first and stops when it was not kept:
//
//   void GameManager::OnCreate() {
//       SingletonComponent::OnCreate();
//       if (!IsRegisteredInstance()) return;  // a duplicate, already on its way out
//       ...
//   }

#include "platform/runtime/Component.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/World.h"

namespace mh {

template <class T>
class SingletonComponent : public Component {
public:
    // The registered instance, or null when there is none alive.
    static T* Instance() { return instance_.Get(); }

    void OnCreate() override {
        if (T* existing = instance_.Get(); existing && existing != this) {
            // Destruction waits for the end of the frame; until then the duplicate is already skipped by
            // lookups, and IsRegisteredInstance tells the derived class not to go on.
            entity().world().Destroy(&entity());
            return;
        }
        instance_ = static_cast<T*>(this);
    }

protected:
    SingletonComponent() = default;

    // True when this component is the registered instance (false for a duplicate that the base step
    // has sent away).
    bool IsRegisteredInstance() const { return instance_.Get() == static_cast<const T*>(this); }

private:
    static inline Weak<T> instance_;
};

}  // namespace mh
