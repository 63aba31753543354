/*
 * Reads an animation state machine from its fields, checks it and turns the names in it into list
 * indices. The parts read themselves first: parameters work out their ids and states gather their
 * sprites while AnimatorController::Fields visits its lists. Only then can that method look for
 * duplicates, find the default state and resolve the transitions, since those steps search the
 * finished lists. A fault goes to the visitor's ReportError and reading carries on, so one load
 * can report several faults.
 */
#include "platform/render/AnimatorController.h"

#include <set>

#include "platform/render/AnimationHash.h"
#include "platform/runtime/Log.h"

namespace mh {

namespace {

// Loads a frame's sprite while holding back the loader's own lines, so a bad frame becomes one line that
// names the controller, the field and the reason together.
const Sprite* LoadFrameSprite(const std::string& path, std::string& why) {
    std::vector<LogLine> lines;
    const Sprite* sprite = nullptr;
    {
        // The capture lives only in this block: its lines are copied out before it ends, so the
        // writing below happens after it is gone.
        LogCapture capture;
        sprite = Assets::Load<Sprite>(path);
        lines = capture.Lines();
    }
    // A sprite that did load may still have produced lines; they are passed on with their own
    // levels so that holding them back loses nothing.
    if (sprite) {
        for (const LogLine& line : lines)
            Log::Write(line.level, line.text);
        return sprite;
    }
    // Joins the lines with "; " between them, so "a" and "b" become "a; b".
    for (const LogLine& line : lines)
        why += (why.empty() ? "" : "; ") + line.text;
    if (why.empty()) why = "missing or damaged";
    return nullptr;
}

bool IsBoolMode(AnimatorConditionMode mode) {
    return mode == AnimatorConditionMode::True || mode == AnimatorConditionMode::False;
}

}  // namespace

void AnimatorParameter::Fields(FieldVisitor& v) {
    v("name", name);
    v("type", type);
    // The type has to be read before this point, because it picks which member "default" is read
    // into. Without a "type" the member's initial value, Bool, applies.
    if (type == AnimatorParameterType::Bool)
        v("default", defaultBool);
    else
        v("default", defaultInt);
    if (name.empty()) v.ReportError("name", "a parameter needs a name");
    // FindParameter compares these ids, so they must be set before any condition is resolved.
    id = StringToHash(name);
}

void AnimatorCondition::Fields(FieldVisitor& v) {
    v("parameter", parameter);
    v("mode", mode);
    v("threshold", threshold);
}

void AnimatorTransition::Fields(FieldVisitor& v) {
    v("to", to);
    v("conditions", conditions);
    v("hasExitTime", hasExitTime);
    // Giving an exit time is enough to switch waiting on, even beside "hasExitTime": false.
    // "hasExitTime": true on its own keeps the initial exit time of 1, one full play.
    if (v.Has("exitTime")) {
        v("exitTime", exitTime);
        hasExitTime = true;
    }
    if (hasExitTime && exitTime < 0) v.ReportError("exitTime", "must be 0 or more");
}

void AnimatorSheet::Fields(FieldVisitor& v) {
    v("texture", texture);
    v("rects", rects);
    v("pivot", pivot);
    v("pixelsPerUnit", pixelsPerUnit);
    if (texture.empty()) v.ReportError("texture", "a sheet needs a texture");
    if (pixelsPerUnit <= 0) v.ReportError("pixelsPerUnit", "must be greater than 0");
}

void AnimatorState::Fields(FieldVisitor& v) {
    v("name", name);
    v("frames", frames);
    // Presence of the field decides, not its content: a sheet without rectangles still conflicts
    // with "frames", and alone it gives a state without frames.
    bool hasSheet = v.Has("sheet");
    v("sheet", sheet);
    v("fps", fps);
    v("loop", loop);
    v("transitions", transitions);
    if (name.empty()) v.ReportError("name", "a state needs a name");
    // ClipLength divides by fps, so 0 or less would give no usable length.
    if (fps <= 0) v.ReportError("fps", "must be greater than 0");
    if (hasSheet && !frames.empty()) v.ReportError("sheet", "give either frames or a sheet, not both");

    // Both lists are rebuilt from empty, so reading the same state again does not append its
    // frames twice. The plain pointers go first, before the sprites they may point to are
    // released.
    sprites.clear();
    for (size_t i = 0; i < frames.size(); ++i) {
        std::string why;
        const Sprite* sprite = LoadFrameSprite(frames[i], why);
        if (sprite)
            sprites.push_back(sprite);
        else
            v.ReportError("frames[" + std::to_string(i) + "]",
                          "sprite \"" + frames[i] + "\" could not be loaded (" + why + ")");
    }
    sheetSprites.clear();
    if (hasSheet)
        for (size_t i = 0; i < sheet.rects.size(); ++i) {
            auto sprite = std::make_shared<Sprite>();
            // The second rectangle of state "Opening" becomes "Opening#1".
            sprite->name = name + "#" + std::to_string(i);
            sprite->texture = sheet.texture;
            sprite->rect = sheet.rects[i];
            sprite->pivot = sheet.pivot;
            sprite->pixelsPerUnit = sheet.pixelsPerUnit;
            sheetSprites.push_back(sprite);
            // The plain pointer stays valid while sheetSprites holds the shared one; growing
            // either vector moves only pointers, not the sprite itself.
            sprites.push_back(sprite.get());
        }
}

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return int(i);
    return -1;
}

// Searches by id alone, so of two names with the same hash only the first would ever be found;
// Fields reports such a pair.
int AnimatorController::FindParameter(int id) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].id == id) return int(i);
    return -1;
}

void AnimatorController::Fields(FieldVisitor& v) {
    v("parameters", parameters_);
    v("defaultState", defaultStateName_);
    v("states", states_);
    v("anyState", anyState_);

    std::set<std::string, std::less<>> names;
    for (size_t i = 0; i < parameters_.size(); ++i) {
        const AnimatorParameter& p = parameters_[i];
        std::string where = "parameters[" + std::to_string(i) + "].name";
        if (!names.insert(p.name).second) {
            v.ReportError(where, "parameter \"" + p.name + "\" is declared twice");
            // A repeated name gets this one line and is not compared by id as well.
            continue;
        }
        // Different names hashing alike would be unreachable by id; say so rather than mix them up.
        for (size_t j = 0; j < i; ++j)
            if (parameters_[j].id == p.id && parameters_[j].name != p.name)
                v.ReportError(where, "parameter \"" + p.name + "\" has the same id as \"" +
                                         parameters_[j].name + "\"; rename one");
    }

    // The set is reused for state names, which may equal parameter names. Empty names are skipped
    // here because AnimatorState::Fields has already reported them.
    names.clear();
    for (size_t i = 0; i < states_.size(); ++i)
        if (!states_[i].name.empty() && !names.insert(states_[i].name).second)
            v.ReportError("states[" + std::to_string(i) + "].name",
                          "state \"" + states_[i].name + "\" is declared twice");
    if (states_.empty()) v.ReportError("states", "an animation needs at least one state");

    // Without a named default the first state is used, and an unknown name falls back to it after
    // the report. With no states at all the index is still 0 and refers to nothing.
    defaultState_ = 0;
    if (!defaultStateName_.empty()) {
        defaultState_ = FindState(defaultStateName_);
        if (defaultState_ < 0) {
            v.ReportError("defaultState", "unknown state \"" + defaultStateName_ + "\"");
            defaultState_ = 0;
        }
    }

    for (size_t i = 0; i < states_.size(); ++i)
        ResolveTransitions(v, states_[i].transitions, "states[" + std::to_string(i) + "].transitions");
    ResolveTransitions(v, anyState_, "anyState");
}

// Fills in toState and parameterIndex for one list of transitions; `where` is the list's field
// path, extended to something like "states[0].transitions[1].conditions[0].mode" for the reports.
// It needs the complete state and parameter lists, as a transition may lead to a state written
// later.
void AnimatorController::ResolveTransitions(FieldVisitor& v, std::vector<AnimatorTransition>& list,
                                            const std::string& where) {
    for (size_t t = 0; t < list.size(); ++t) {
        AnimatorTransition& tr = list[t];
        std::string at = where + "[" + std::to_string(t) + "]";
        tr.toState = FindState(tr.to);
        if (tr.toState < 0) v.ReportError(at + ".to", "unknown state \"" + tr.to + "\"");
        for (size_t c = 0; c < tr.conditions.size(); ++c) {
            AnimatorCondition& cond = tr.conditions[c];
            std::string cat = at + ".conditions[" + std::to_string(c) + "]";
            cond.parameterIndex = FindParameter(StringToHash(cond.parameter));
            if (cond.parameterIndex < 0) {
                v.ReportError(cat + ".parameter", "unknown parameter \"" + cond.parameter + "\"");
                // The type check below indexes parameters_ with this value, so -1 must not reach
                // it.
                continue;
            }
            // The mode suits the parameter when both are of the bool kind or neither is: "greater"
            // on a bool parameter gives true against false and is reported, as is "true" on an
            // int.
            bool isBool = parameters_[size_t(cond.parameterIndex)].type == AnimatorParameterType::Bool;
            if (isBool != IsBoolMode(cond.mode))
                v.ReportError(cat + ".mode", std::string("mode \"") + std::string(EnumToString(cond.mode)) +
                                                 "\" does not suit " + (isBool ? "bool" : "int") +
                                                 " parameter \"" + cond.parameter + "\"");
        }
    }
}

}  // namespace mh
