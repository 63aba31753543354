/*
 * Answers a component's questions through its entity and hands its timed work to the world's
 * scheduler, with the component itself as the owner, so routines and delayed calls can be stopped
 * per component. Switching it on or off goes through the world, which is told when the component
 * becomes live or stops being live. Operations given by name are looked up in the registry by the
 * object's class and turned into ordinary callbacks.
 */
#include "platform/runtime/Component.h"

#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace mh {

Component::~Component() = default;

Transform& Component::transform() const {
    return entity_->transform();
}
World& Component::world() const {
    return entity_->world();
}
const std::string& Component::name() const {
    return entity_->name();
}

std::string_view Component::TypeName() const {
    // typeid of the dereferenced object gives its most derived class, so an unregistered subclass
    // of a registered class yields "".
    const ComponentInfo* info = ComponentRegistry::Instance().Find(std::type_index(typeid(*this)));
    return info ? std::string_view(info->name) : std::string_view{};
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // In a detached entity, or before OnCreate, only the flag changes.
    if (!entity_ || !entity_->attached_ || !created_) return;
    World::HookScope scope(world());  // an OnDisable destroying its own entity must not free it here
    // Testing live_ besides the flag keeps OnEnable and OnDisable paired: disabling a component in
    // an inactive entity, where it is not live, tells the world nothing.
    if (enabled && entity_->activeInHierarchy() && !live_ && !IsDestroyRequested()) {
        world().ComponentBecameLive(*this);
    } else if (!enabled && live_) {
        world().ComponentStoppedLive(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return live_;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // The component's own enabled flag is not asked, so a disabled component in an active entity
    // can still start routines.
    if (!entity_ || !entity_->activeInHierarchy() || IsDestroyRequested()) {
        // Like a routine stopped at once: its entity cannot run one.
        Log::Info("Routine not started: " + name() + " is inactive");
        return {};
    }
    // The routine runs up to its first wait right here; what it destroys waits until it is back.
    World::HookScope scope(world());
    return world().scheduler().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (entity_) world().scheduler().Stop(handle);
}

void Component::StopAllRoutines() {
    if (entity_) world().scheduler().StopAll(this);
}

void Component::Invoke(std::function<void()> fn, float delaySeconds) {
    world().scheduler().Invoke(this, std::move(fn), delaySeconds, 0);
}

void Component::InvokeRepeating(std::function<void()> fn, float delaySeconds, float repeatSeconds) {
    // A repeat of zero or less, say -1, becomes 0, the value the single-shot Invoke passes.
    world().scheduler().Invoke(this, std::move(fn), delaySeconds, repeatSeconds > 0 ? repeatSeconds : 0);
}

namespace {
std::function<void()> NamedOperation(Component& c, std::string_view operation) {
    const ComponentInfo* info = ComponentRegistry::Instance().Find(std::type_index(typeid(c)));
    if (info) {
        if (auto it = info->operations.find(operation); it != info->operations.end()) {
            auto op = it->second;
            // The operation is copied but the component is held by reference, so the callback must
            // not outlive it.
            return [op, &c] { op(c); };
        }
    }
    Log::Error("No operation " + std::string(operation) + " on component " + std::string(c.TypeName()) +
               " of " + c.name());
    return {};
}
}  // namespace

void Component::Invoke(std::string_view operation, float delaySeconds) {
    // An unknown name gives an empty function, which tests false, so nothing is scheduled.
    if (auto fn = NamedOperation(*this, operation)) Invoke(std::move(fn), delaySeconds);
}

void Component::InvokeRepeating(std::string_view operation, float delaySeconds, float repeatSeconds) {
    if (auto fn = NamedOperation(*this, operation))
        InvokeRepeating(std::move(fn), delaySeconds, repeatSeconds);
}

void Component::CancelInvoke() {
    world().scheduler().CancelInvokes(this);
}
bool Component::IsInvoking() const {
    return world().scheduler().HasInvokes(this);
}

}  // namespace mh
