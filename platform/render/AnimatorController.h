#pragma once
// An animation state machine as a data asset (assets/animation/*.json). It holds no playback state: every
// Animator that uses it keeps its own parameters, state and clock.
//
//   {
//     "parameters": [ { "name": "open", "type": "bool", "default": false },
//                     { "name": "Speed", "type": "int", "default": 0 } ],
//     "defaultState": "Closed",
//     "states": [
//       { "name": "Closed", "frames": ["sprites/door_closed.json"],
//         "transitions": [ { "to": "Opening", "conditions": [ { "parameter": "open", "mode": "true" } ] } ]
//         },
//       { "name": "Opening", "fps": 12, "loop": false,
//         "sheet": { "texture": "baked/sprites/door.png", "rects": [[0, 0, 16, 32], [16, 0, 16, 32]] },
//         "transitions": [ { "to": "Open", "exitTime": 1 } ] },
//       { "name": "Open", "frames": ["sprites/door_open.json"] }
//     ],
//     "anyState": [ { "to": "Closed", "conditions": [ { "parameter": "open", "mode": "false" } ] } ]
//   }
//
// A state's clip is either a list of Sprite assets ("frames") or rectangles of one texture ("sheet"); a
// state without frames leaves the drawer's sprite as it is. Condition modes: "true" and "false" for bool
// parameters, "equals", "notEqual", "greater" and "less" (against "threshold") for int parameters.
// A transition with "exitTime" waits until the state's normalized time has reached it (1 = the clip has
// played once; loops keep counting, so 2 is after the second play). "anyState" transitions are tried
// before the current state's own, each list in the order written; the first that holds is taken, at most
// one per frame. An any-state transition never re-enters the state it leads to, or it would restart the
// clip every frame.
//
// Unknown states, parameters and sprites fail the whole asset with one line each naming the file and field.

#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

enum class AnimatorParameterType { Bool, Int };

inline std::span<const EnumName<AnimatorParameterType>> EnumNames(AnimatorParameterType*) {
    static const EnumName<AnimatorParameterType> table[] = {{AnimatorParameterType::Bool, "bool"},
                                                            {AnimatorParameterType::Int, "int"}};
    return table;
}

enum class AnimatorConditionMode { True, False, Equals, NotEqual, Greater, Less };

inline std::span<const EnumName<AnimatorConditionMode>> EnumNames(AnimatorConditionMode*) {
    static const EnumName<AnimatorConditionMode> table[] = {
        {AnimatorConditionMode::True, "true"},       {AnimatorConditionMode::False, "false"},
        {AnimatorConditionMode::Equals, "equals"},   {AnimatorConditionMode::NotEqual, "notEqual"},
        {AnimatorConditionMode::Greater, "greater"}, {AnimatorConditionMode::Less, "less"}};
    return table;
}

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool defaultBool = false;
    int defaultInt = 0;
    int id = 0;  // StringToHash(name)

    void Fields(FieldVisitor& v);
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::True;
    int threshold = 0;
    int parameterIndex = -1;  // into AnimatorController::parameters()

    void Fields(FieldVisitor& v);
};

struct AnimatorTransition {
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalized time of the source state
    int toState = -1;    // into AnimatorController::states()

    void Fields(FieldVisitor& v);
};

// Rectangles of one texture, each becoming a frame of the clip.
struct AnimatorSheet {
    std::string texture;
    std::vector<Rect> rects;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 16;

    void Fields(FieldVisitor& v);
};

struct AnimatorState {
    std::string name;
    std::vector<std::string> frames;  // Sprite asset paths, as written
    AnimatorSheet sheet;
    float fps = 12;
    bool loop = true;
    std::vector<AnimatorTransition> transitions;
    // The clip's pictures, from either source; filled when the asset loads.
    std::vector<const Sprite*> sprites;
    // Frames cut from a sheet belong to the state; they are not assets of their own.
    std::vector<std::shared_ptr<const Sprite>> sheetSprites;

    void Fields(FieldVisitor& v);
    // Seconds one play of the clip takes; 0 for a state without frames.
    float ClipLength() const { return sprites.empty() ? 0.f : float(sprites.size()) / fps; }
};

class AnimatorController : public DataAsset {
public:
    void Fields(FieldVisitor& v);

    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorState>& states() const { return states_; }
    const std::vector<AnimatorTransition>& anyStateTransitions() const { return anyState_; }
    int defaultState() const { return defaultState_; }

    // Index of the state or parameter, -1 if there is none.
    int FindState(std::string_view name) const;
    int FindParameter(int id) const;
    // True the first time a use of this id is reported as a fault (animators log each fault once per
    // controller, not once per frame and entity). Only a diagnostic: it changes nothing the asset says.
    bool FirstReport(int id) const { return reported_.insert(id).second; }

private:
    void ResolveTransitions(FieldVisitor& v, std::vector<AnimatorTransition>& list, const std::string& where);

    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> anyState_;
    std::string defaultStateName_;
    int defaultState_ = 0;
    mutable std::set<int> reported_;
};

}  // namespace mh
