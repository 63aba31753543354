#pragma once
// Plays an AnimatorController on its entity: keeps the parameter values, the current state and its clock,
// takes transitions and shows the current clip's frame on the entity's SpriteRenderer (its own, or else
// the first one among its children). Game code sets parameters by id (Settings' identifiers, made with
// StringToHash) or by name, and reads the current state back.
//
// The machine advances in LateUpdate, after every Update and routine of the frame, so parameters set
// anywhere in a frame take effect in that same frame and the drawer shows the result before drawing. Its
// clock is scaled game time times `speed`, so pausing the game stops the animations.
//
// Parameters the controller does not declare are ignored (reads give false and 0); each such name or id
// is reported once per controller as an information line, so a missing one is noticed without flooding.

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/AnimatorController.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace mh {

class SpriteRenderer;

class Animator : public Component {
public:
    // Playback multiplier; 0 holds the current frame, negative counts as 0.
    float speed = 1;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void LateUpdate() override;

    const AnimatorController* controller() const { return controller_; }
    // Switches to another controller: parameters back to their defaults, the default state from its start.
    void SetController(const AnimatorController* controller);

    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value);
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const;
    void SetInteger(int id, int value);
    void SetInteger(std::string_view name, int value);
    int GetInteger(int id) const;
    int GetInteger(std::string_view name) const;
    bool HasParameter(int id) const;

    // "" without a controller.
    const std::string& currentStateName() const;
    bool IsInState(std::string_view name) const { return controller_ && currentStateName() == name; }
    int currentStateIndex() const { return state_; }
    // Plays of the current state's clip so far: 0.5 is halfway through the first, 1 is its end (a clip that
    // does not loop holds its last frame from then on). A state without frames counts as played at once.
    float normalizedTime() const;
    // Seconds (of animation time) spent in the current state.
    float stateTime() const { return stateTime_; }
    // The frame the clip shows now, or null for a state without frames.
    const Sprite* currentSprite() const;

    // Jumps to the named state from its start; false (and nothing changes) if there is no such state.
    bool Play(std::string_view stateName);
    // Moves the machine on by dt seconds of game time (scaled by speed): the work of one LateUpdate.
    void Advance(float dt);

private:
    int ParameterIndex(int id, std::string_view nameForReport, AnimatorParameterType type) const;
    bool Holds(const AnimatorTransition& transition) const;
    void Enter(int state);
    void ApplySprite();

    const AnimatorController* controller_ = nullptr;
    std::vector<int> values_;  // per parameter; bools as 0 or 1
    int state_ = -1;
    float stateTime_ = 0;
    Weak<SpriteRenderer> renderer_;
};

}  // namespace mh
