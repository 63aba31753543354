/*
 * Turns the frame's mouse and finger samples into calls on a canvas's pointer targets. The state
 * between frames lives in the targets: pointer_ is the id of the pointer holding one, and
 * pressPosition_ and lastPosition_ measure its drag. Held pointers are served before new presses,
 * so a target released in this frame can be pressed again in it, and a new press is not also taken
 * for a drag.
 */
#include "platform/ui/UiInput.h"

#include "platform/input/Input.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UiTree.h"

namespace mh {

namespace {

struct Sample {
    int64_t id;
    Vector2 position;
    bool began;
    bool ended;
};

std::vector<Sample> Pointers(const InputState& in) {
    std::vector<Sample> out;
    bool held = in.GetMouseButton(0), down = in.GetMouseButtonDown(0), up = in.GetMouseButtonUp(0);
    // The release frame needs its sample even if the button no longer counts as held: without one,
    // ProcessCanvas would cancel the press instead of ending it with OnPointerUp.
    if (held || down || up) out.push_back({kMousePointerId, in.pointerPosition(), down, up});
    for (const Touch& t : in.touches())
        out.push_back({t.fingerId, t.position, t.phase == TouchPhase::Began, t.phase == TouchPhase::Ended});
    return out;
}

// The clip counts too, so a part scrolled out of its list's view is not under the pointer.
bool Over(const UiNode& node, Vector2 p) {
    return Intersect(node.screen, node.clip).Contains(p);
}

}  // namespace

void UiInput::ProcessCanvas(Canvas& canvas) {
    World& world = canvas.world();
    const InputState& in = world.input();
    std::vector<Sample> pointers = Pointers(in);
    auto find = [&](int64_t id) -> const Sample* {
        for (const Sample& s : pointers)
            if (s.id == id) return &s;
        return nullptr;
    };

    // The tree and its controls as the frame began: a call may add components or switch entities off,
    // and the tree held here stays as it was.
    std::shared_ptr<const UiTree> kept = canvas.Tree();
    const UiTree& tree = *kept;
    const std::vector<UiControl>& controls = tree.controls;

    // 1. Pointers already held: drags and releases.
    for (size_t k = 0; k < controls.size(); ++k) {
        const UiControl& control = controls[k];
        PointerTarget* t = control.target;
        if (!t->pointer_) continue;
        const Sample* s = find(*t->pointer_);
        // A pointer that left no sample, or a control switched off while held, ends in a cancel
        // and not in OnPointerUp.
        if (!s || !control.component->isActiveAndEnabled() || control.component->IsDestroyRequested()) {
            t->pointer_.reset();
            t->OnPointerCancel();
            continue;
        }
        const UiNode& node = tree.nodes[control.node];
        PointerEvent e{*t->pointer_, s->position, t->pressPosition_, s->position - t->lastPosition_,
                       Over(node, s->position)};
        if (!(s->position == t->lastPosition_)) {
            // Measured from the press, not from the last frame: pressed at (100, 100), a pointer
            // at (100, 108) stays with the control, and one at (100, 109) is handed over. If
            // nothing above takes it, the control gets the drag itself.
            if (!t->HandlesDrag() && Vector2::Distance(s->position, t->pressPosition_) > kDragThreshold) {
                // The drag goes to the nearest control above that drags, as if it had been pressed there.
                const UiControl* taker = nullptr;
                // Climbs by parent index, nearest first. A list already held by another pointer is
                // passed over for one further out.
                for (int j = node.parent; j >= 0 && !taker; j = tree.nodes[size_t(j)].parent)
                    for (const UiControl& above : controls)
                        if (above.node == size_t(j) && above.target->HandlesDrag() &&
                            !above.target->pointer_ && above.component->isActiveAndEnabled()) {
                            taker = &above;
                            break;
                        }
                if (taker) {
                    int64_t id = *t->pointer_;
                    Vector2 press = t->pressPosition_;
                    t->pointer_.reset();
                    t->OnPointerCancel();
                    PointerTarget* d = taker->target;
                    const UiNode& dn = tree.nodes[taker->node];
                    d->pointer_ = id;
                    d->pressPosition_ = press;
                    d->lastPosition_ = s->position;
                    d->OnPointerDown({id, press, press, {}, Over(dn, press)});
                    // The first drag covers the whole way from the press, here (0, 9) in the
                    // example above, so the list does not lag behind the finger by the threshold.
                    PointerEvent drag{id, s->position, press, s->position - press, Over(dn, s->position)};
                    d->OnPointerDrag(drag);
                    // The taker's node comes before this one in the tree, so the loop has already
                    // passed it and a release in this frame has to be delivered here.
                    if (s->ended && d->pointer_) {
                        d->pointer_.reset();
                        d->OnPointerUp(drag);
                    }
                    continue;
                }
            }
            t->lastPosition_ = s->position;
            t->OnPointerDrag(e);
        }
        // Asked again in case the drag call let the pointer go.
        if (s->ended && t->pointer_) {
            t->pointer_.reset();
            t->OnPointerUp(e);
        }
    }

    // 2. Pointers that went down this frame.
    for (const Sample& s : pointers) {
        if (!s.began) continue;
        UiHit hit = HitTest(world, s.position);
        // Done before the canvas check below, so a field here loses the focus even when the press
        // landed on another canvas or on nothing.
        for (const UiControl& control : controls)
            if (TextInput* field = control.field; field && field->isFocused() && hit.targetComponent != field)
                field->DeactivateInputField();
        // The hit test covers all canvases and each canvas runs this, so only the one that owns
        // the hit acts. A target already held ignores a second pointer.
        if (!hit || hit.canvas != &canvas || !hit.target || hit.target->pointer_) continue;
        if (!hit.targetComponent->isActiveAndEnabled()) continue;
        hit.target->pointer_ = s.id;
        hit.target->pressPosition_ = s.position;
        hit.target->lastPosition_ = s.position;
        hit.target->OnPointerDown({s.id, s.position, s.position, {}, true});
    }

    // 3. The mouse at rest: highlight and wheel.
    bool anyButton = false;
    for (const UiControl& control : controls)
        anyButton = anyButton || control.button != nullptr;
    Vector2 wheel = in.wheelDelta();
    bool wheeled = wheel.x != 0 || wheel.y != 0;
    if (!anyButton && !wheeled) return;
    UiHit hover = HitTest(world, in.pointerPosition());
    // Each button is told, not just the one under the mouse, so that the one the mouse left drops
    // its highlight.
    for (const UiControl& control : controls)
        if (Button* button = control.button)
            button->SetHovered(hover.canvas == &canvas && hover.targetComponent == button);
    if (wheeled && hover.canvas == &canvas && hover.scrollTarget &&
        hover.scrollComponent->isActiveAndEnabled())
        hover.scrollTarget->OnScroll(wheel);
}

}  // namespace mh
