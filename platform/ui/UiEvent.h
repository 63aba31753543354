#pragma once
// Something an interface control announces (a click, an edit): authored calls of component operations by
// name, then listeners added by code.
//
// An authored call names an entity by its path inside the template or scene, the operation, and optionally
// the component class (otherwise the first component of the entity whose class registered an operation of
// that name):
//   "onClick": [ { "target": "MainMenu", "operation": "PlayGame" },
//                { "target": "Panel/Sounds", "component": "PauseMenuUI", "operation": "IncreaseSoundsVolume"
//                } ]
// Operations are the ones registered with ComponentRegistry::Operation.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Object.h"

namespace mh {

class Entity;
class FieldVisitor;

struct UiCall {
    Entity* target = nullptr;
    std::string component;
    std::string operation;
    Weak<Entity> bound;  // the target, held safely once the event is bound

    void Fields(FieldVisitor& v);
};

class UiEvent {
public:
    std::vector<UiCall> calls;

    // Returns a number to remove the listener by.
    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // Holds the authored targets by weak reference, so a destroyed target is skipped instead of called
    // (controls bind their events when created).
    void Bind();
    // The authored calls in order, then the listeners in the order they were added. A call whose target or
    // operation is missing writes an error line and is skipped.
    void Invoke() const;

private:
    struct Listener {
        int id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
    bool bound_ = false;
};

}  // namespace mh
