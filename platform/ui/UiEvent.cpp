/*
 * Runs what a control announces. Invoke looks up each authored call's operation by name in the
 * component registry and runs it, then runs the listeners. Bind switches target lookup from plain
 * pointers to weak references, so it has to come before a target can be destroyed.
 */
#include "platform/ui/UiEvent.h"

#include <typeindex>

#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"

namespace mh {

void UiCall::Fields(FieldVisitor& v) {
    v("target", target);
    v("component", component);
    v("operation", operation);
    if (operation.empty()) v.ReportError("operation", "names no operation");
}

int UiEvent::AddListener(std::function<void()> listener) {
    listeners_.push_back({nextId_, std::move(listener)});
    return nextId_++;
}

void UiEvent::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

// A call put into calls after this has an empty bound until Bind runs again, and Invoke reports it
// as having no target.
void UiEvent::Bind() {
    for (UiCall& call : calls)
        call.bound = call.target;
    bound_ = true;
}

namespace {

void Call(const UiCall& call, bool bound) {
    // Once bound, only the weak reference counts: the plain pointer may point at a destroyed entity.
    Entity* target = bound ? call.bound.Get() : call.target;
    if (!target) {
        Log::Error("Interface call " + call.operation + " has no target");
        return;
    }
    for (const auto& c : target->components()) {
        if (c->IsDestroyRequested()) continue;
        if (!call.component.empty() && c->TypeName() != call.component) continue;
        const Component& component = *c;
        const ComponentInfo* info = ComponentRegistry::Instance().Find(std::type_index(typeid(component)));
        if (!info) continue;
        auto it = info->operations.find(call.operation);
        if (it == info->operations.end()) continue;
        auto op = it->second;
        op(*c);
        // Leaves the loop at once, as the operation may have changed the component list being
        // walked.
        return;
    }
    Log::Error("No operation " + call.operation + " on " +
               (call.component.empty() ? std::string("any component") : "component " + call.component) +
               " of " + target->name());
}

}  // namespace

void UiEvent::Invoke() const {
    // Copies: a call may change this very event (a handler that rewires a button).
    std::vector<UiCall> callsNow = calls;
    for (const UiCall& call : callsNow)
        Call(call, bound_);
    // Copied only after the authored calls ran: a listener they added runs now, while changes made
    // by a listener wait for the next Invoke.
    std::vector<Listener> listenersNow = listeners_;
    for (const Listener& l : listenersNow)
        if (l.fn) l.fn();
}

}  // namespace mh
