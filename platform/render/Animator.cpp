/*
 * Plays sprite animations from a controller: it keeps the current state, the time spent in it and
 * one integer per parameter. Parameter setters only store values; the next Advance, run from
 * LateUpdate, moves the time on, tests the transitions against those values and hands the
 * resulting frame to the SpriteRenderer. SetController and Play switch state at once, through
 * Enter.
 */
#include "platform/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/render/AnimationHash.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"

namespace mh {

namespace {
// currentStateName returns a reference, so the empty answer needs an object that outlives the
// call.
const std::string kNoState;
}

void Animator::Fields(FieldVisitor& v) {
    // The visitor works on a copy of the pointer, so a changed controller goes through
    // SetController and gets matching values_, while an unchanged one keeps its state and time.
    const AnimatorController* authored = controller_;
    v("controller", authored);
    if (authored != controller_) SetController(authored);
    v("speed", speed);
}

void Animator::OnCreate() {
    SpriteRenderer* r = GetComponent<SpriteRenderer>();
    if (!r) r = entity().GetComponentInChildren<SpriteRenderer>(true);
    renderer_ = r;
    // A controller set before this point could not show its sprite, as renderer_ was not yet
    // known.
    ApplySprite();
}

void Animator::LateUpdate() {
    Advance(Time::DeltaTime());
}

// Rebuilds values_ in the order of the controller's parameters, because ParameterIndex and the
// transition conditions use one index for both. Bools are stored as 0 or 1. Setting the same
// controller again also restarts it.
void Animator::SetController(const AnimatorController* controller) {
    controller_ = controller;
    values_.clear();
    state_ = -1;
    stateTime_ = 0;
    if (!controller_) return;
    for (const AnimatorParameter& p : controller_->parameters())
        values_.push_back(p.type == AnimatorParameterType::Bool ? int(p.defaultBool) : p.defaultInt);
    Enter(controller_->defaultState());
}

// An unknown parameter and one of the wrong type both give -1, which makes setters do nothing and
// getters return false or 0. FirstReport is asked on the controller, so animators sharing a
// controller share its answer about logging.
int Animator::ParameterIndex(int id, std::string_view nameForReport, AnimatorParameterType type) const {
    if (!controller_) return -1;
    int index = controller_->FindParameter(id);
    bool wrongType = index >= 0 && controller_->parameters()[size_t(index)].type != type;
    if (index < 0 || wrongType) {
        if (controller_->FirstReport(id)) {
            std::string what = nameForReport.empty() ? "with id " + std::to_string(id)
                                                     : "\"" + std::string(nameForReport) + "\"";
            const char* kind = type == AnimatorParameterType::Bool ? "bool" : "int";
            Log::Info(controller_->path + ": no " + kind + " parameter " + what);
        }
        return -1;
    }
    return index;
}

// The id overloads have no name to pass, so a report shows the number; the name overloads hash the
// name and pass it along for the log.
void Animator::SetBool(int id, bool value) {
    if (int i = ParameterIndex(id, {}, AnimatorParameterType::Bool); i >= 0) values_[size_t(i)] = int(value);
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = ParameterIndex(StringToHash(name), name, AnimatorParameterType::Bool); i >= 0)
        values_[size_t(i)] = int(value);
}
bool Animator::GetBool(int id) const {
    int i = ParameterIndex(id, {}, AnimatorParameterType::Bool);
    return i >= 0 && values_[size_t(i)] != 0;
}
bool Animator::GetBool(std::string_view name) const {
    int i = ParameterIndex(StringToHash(name), name, AnimatorParameterType::Bool);
    return i >= 0 && values_[size_t(i)] != 0;
}
void Animator::SetInteger(int id, int value) {
    if (int i = ParameterIndex(id, {}, AnimatorParameterType::Int); i >= 0) values_[size_t(i)] = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = ParameterIndex(StringToHash(name), name, AnimatorParameterType::Int); i >= 0)
        values_[size_t(i)] = value;
}
int Animator::GetInteger(int id) const {
    int i = ParameterIndex(id, {}, AnimatorParameterType::Int);
    return i >= 0 ? values_[size_t(i)] : 0;
}
int Animator::GetInteger(std::string_view name) const {
    int i = ParameterIndex(StringToHash(name), name, AnimatorParameterType::Int);
    return i >= 0 ? values_[size_t(i)] : 0;
}
// Ignores the type and logs nothing, so a true here does not mean that GetBool will find a bool.
bool Animator::HasParameter(int id) const {
    return controller_ && controller_->FindParameter(id) >= 0;
}

const std::string& Animator::currentStateName() const {
    if (!controller_ || state_ < 0) return kNoState;
    return controller_->states()[size_t(state_)].name;
}

// Not wrapped for loops: 1.25 s into a 0.5 s clip gives 2.5. A clip without length counts as
// finished, at 1.
float Animator::normalizedTime() const {
    if (!controller_ || state_ < 0) return 0;
    float length = controller_->states()[size_t(state_)].ClipLength();
    return length > 0 ? stateTime_ / length : 1.f;
}

const Sprite* Animator::currentSprite() const {
    if (!controller_ || state_ < 0) return nullptr;
    const AnimatorState& s = controller_->states()[size_t(state_)];
    if (s.sprites.empty()) return nullptr;
    auto count = int64_t(s.sprites.size());
    // At 10 fps, 0.57 s falls in frame 5. With 4 sprites a looping state shows 5 % 4 = 1, and a
    // non-looping one stays on the last, 3.
    auto frame = int64_t(std::floor(double(stateTime_) * double(s.fps)));
    frame = s.loop ? frame % count : std::min(frame, count - 1);
    return s.sprites[size_t(std::max<int64_t>(frame, 0))];
}

// Restarts the state from time 0 even when it is already the current one.
bool Animator::Play(std::string_view stateName) {
    if (!controller_) return false;
    int s = controller_->FindState(stateName);
    if (s < 0) return false;
    Enter(s);
    return true;
}

void Animator::Advance(float dt) {
    if (!controller_ || state_ < 0) return;
    // A negative speed counts as 0: the time stands still, but transitions are still tested.
    stateTime_ += dt * std::max(speed, 0.f);
    // Any-state transitions first, then the state's own; one transition per frame at most, so a circle of
    // always-true transitions cannot lock the frame up.
    bool moved = false;
    // List order is priority. Skipping the current state matters: a condition that stays true
    // would otherwise re-enter it every frame and hold it at time 0.
    for (const AnimatorTransition& t : controller_->anyStateTransitions())
        if (t.toState != state_ && Holds(t)) {
            Enter(t.toState);
            moved = true;
            break;
        }
    if (!moved)
        for (const AnimatorTransition& t : controller_->states()[size_t(state_)].transitions)
            if (Holds(t)) {
                Enter(t.toState);
                break;
            }
    // Enter has already applied the sprite after a transition; this call covers the frames where
    // only the time moved.
    ApplySprite();
}

// All conditions must hold together, so a transition without conditions depends on its exit time
// alone, or holds at once if it has none.
bool Animator::Holds(const AnimatorTransition& t) const {
    if (t.toState < 0) return false;
    // With exitTime 0.9 and a 0.5 s clip this passes from 0.45 s on, and stays passed in later
    // loops because normalizedTime keeps growing.
    if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
    for (const AnimatorCondition& c : t.conditions) {
        // A condition with no parameter index blocks its transition and keeps the lookup below
        // from using a negative index.
        if (c.parameterIndex < 0) return false;
        int v = values_[size_t(c.parameterIndex)];
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::True:
                ok = v != 0;
                break;
            case AnimatorConditionMode::False:
                ok = v == 0;
                break;
            case AnimatorConditionMode::Equals:
                ok = v == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v != c.threshold;
                break;
            case AnimatorConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = v < c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Enter(int state) {
    state_ = state;
    stateTime_ = 0;
    ApplySprite();
}

// Without a current sprite, the renderer keeps the one it had.
void Animator::ApplySprite() {
    SpriteRenderer* r = renderer_.Get();
    if (!r) return;
    if (const Sprite* s = currentSprite()) r->sprite = s;
}

}  // namespace mh
