#include "platform/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "platform/input/Input.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextInput.h"

namespace mh {

namespace {

// The enabled navigators of each world, in the order they were enabled, and the frames in which the
// actions were last answered. A world's entry goes when its last navigator is disabled.
struct Navigators {
    std::vector<FocusNavigator*> enabled;
    uint64_t moveFrame = 0, confirmFrame = 0, backFrame = 0;
};

std::unordered_map<const World*, Navigators>& AllNavigators() {
    static std::unordered_map<const World*, Navigators> all;
    return all;
}

Navigators* NavigatorsOf(const World& world) {
    auto& all = AllNavigators();
    auto it = all.find(&world);
    return it == all.end() ? nullptr : &it->second;
}

// True the first time it is asked in a frame.
bool Take(uint64_t& frame, uint64_t now) {
    if (frame == now) return false;
    frame = now;
    return true;
}

Rect ScreenRectOf(const Component& control) {
    return FrameOf(control.entity()).screen();
}

Vector2 Centre(Rect r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// The dominant axis of a push, or none below the threshold.
Vector2Int DirectionOf(Vector2 stick) {
    if (std::max(std::fabs(stick.x), std::fabs(stick.y)) < FocusNavigator::kPush) return {};
    if (std::fabs(stick.x) >= std::fabs(stick.y)) return {stick.x > 0 ? 1 : -1, 0};
    return {0, stick.y > 0 ? 1 : -1};
}

}  // namespace

void FocusNavigator::Fields(FieldVisitor& v) {
    v("scope", scope);
    v("firstSelected", firstSelected);
    v("highlight", highlight);
    v("highlightPadding", highlightPadding);
    v("onBack", onBack.calls);
}

void FocusNavigator::OnCreate() {
    onBack.Bind();
    highlight_ = highlight;
    if (RectTransform* h = highlight_.Get()) h->entity().SetActive(false);
}

void FocusNavigator::OnEnable() {
    Navigators& mine = AllNavigators()[&world()];
    std::erase(mine.enabled, this);
    mine.enabled.push_back(this);
    // A screen shown again starts from its first control.
    selected_ = nullptr;
    heldDirection_ = {};
    wasTyping_ = false;
}

void FocusNavigator::OnDisable() {
    ShowFocus(false);
    if (Navigators* mine = NavigatorsOf(world())) {
        std::erase(mine->enabled, this);
        if (mine->enabled.empty()) AllNavigators().erase(&world());
    }
}

bool FocusNavigator::IsActive() const {
    const Navigators* mine = NavigatorsOf(world());
    return mine && !mine->enabled.empty() && mine->enabled.back() == this;
}

FocusNavigator* FocusNavigator::Active(const World& world) {
    const Navigators* mine = NavigatorsOf(world);
    return mine && !mine->enabled.empty() ? mine->enabled.back() : nullptr;
}

bool FocusNavigator::BackTakenThisFrame(const World& world) {
    const Navigators* mine = NavigatorsOf(world);
    return mine && mine->backFrame == world.time().frameCount;
}

// --- The controls ---------------------------------------------------------------------------------------

bool FocusNavigator::IsCandidate(const Component& c) const {
    if (!c.isActiveAndEnabled() || c.IsDestroyRequested()) return false;
    if (auto* target = dynamic_cast<const FocusTarget*>(&c)) return target->IsFocusable();
    if (auto* button = dynamic_cast<const Button*>(&c)) return button->IsInteractable();
    if (auto* field = dynamic_cast<const TextInput*>(&c)) return field->IsInteractable();
    return false;
}

void FocusNavigator::Collect(Entity& e, std::vector<Component*>& out) const {
    if (!e.activeInHierarchy() || e.IsDestroyRequested()) return;
    if (auto* other = e.GetComponent<FocusNavigator>(); other && other != this && other->enabled()) return;
    bool isTarget = false;
    for (const auto& c : e.components()) {
        if (!IsCandidate(*c)) continue;
        out.push_back(c.get());
        isTarget = isTarget || dynamic_cast<FocusTarget*>(c.get()) != nullptr;
        break;  // one stop per element
    }
    if (isTarget) return;
    for (Transform* child : e.transform().children())
        Collect(child->entity(), out);
}

std::vector<Component*> FocusNavigator::Controls() const {
    std::vector<Component*> out;
    if (scope == FocusScope::Subtree) {
        Collect(entity(), out);
    } else {
        for (Canvas* canvas : Canvas::RootCanvases(world()))
            Collect(canvas->entity(), out);
    }
    // Elements without an area cannot be pointed at or shown as selected.
    std::erase_if(out, [](const Component* c) {
        Rect r = ScreenRectOf(*c);
        return !(r.width > 0 && r.height > 0);
    });
    return out;
}

Component* FocusNavigator::selected() const {
    Component* c = selected_.Get();
    return c && IsCandidate(*c) ? c : nullptr;
}

bool FocusNavigator::Select(Component* control) {
    if (!control) return false;
    std::vector<Component*> controls = Controls();
    if (std::find(controls.begin(), controls.end(), control) == controls.end()) return false;
    selected_ = control;
    return true;
}

Component* FocusNavigator::EnsureSelection() {
    if (Component* c = selected()) {
        std::vector<Component*> controls = Controls();
        if (std::find(controls.begin(), controls.end(), c) != controls.end()) return c;
    }
    std::vector<Component*> controls = Controls();
    selected_ = nullptr;
    if (controls.empty()) return nullptr;
    Component* pick = controls.front();
    if (firstSelected)
        for (Component* c : controls)
            if (&c->entity() == firstSelected) pick = c;
    selected_ = pick;
    return pick;
}

bool FocusNavigator::Move(Vector2Int direction) {
    Component* from = EnsureSelection();
    if (!from) return false;
    if (auto* target = dynamic_cast<FocusTarget*>(from); target && target->OnFocusMove(direction))
        return false;
    const Rect here = ScreenRectOf(*from);
    const Vector2 at = Centre(here);
    const bool vertical = direction.y != 0;
    const float sign = vertical ? float(direction.y) : float(direction.x);
    // The source's and a candidate's extent across the push, and the edges facing each other along it.
    auto across = [&](Rect r) { return vertical ? std::pair{r.x, r.xMax()} : std::pair{r.y, r.yMax()}; };
    auto leading = [&](Rect r) {
        return sign > 0 ? (vertical ? r.yMax() : r.xMax()) : (vertical ? r.y : r.x);
    };
    auto trailing = [&](Rect r) {
        return sign > 0 ? (vertical ? r.y : r.x) : (vertical ? r.yMax() : r.xMax());
    };
    const auto [lo, hi] = across(here);

    Component* best = nullptr;
    bool bestInBeam = false;
    float bestScore = 0;
    for (Component* c : Controls()) {
        if (c == from) continue;
        const Rect r = ScreenRectOf(*c);
        const Vector2 d = Centre(r) - at;
        if ((vertical ? d.y : d.x) * sign < 1)
            continue;  // not that way (a pixel of slack for rows that line up)
        // Controls lying across from this one (sharing some of its width, for a push up or down) come
        // first; then the nearest gap along the push, with what lies off to the side counting less.
        const auto [clo, chi] = across(r);
        const bool inBeam = clo < hi && chi > lo;
        const float gap = std::max((trailing(r) - leading(here)) * sign, 0.f);
        const float aside = std::fabs(vertical ? d.x : d.y);
        const float score = 13 * gap * gap + aside * aside;
        if (!best || (inBeam && !bestInBeam) || (inBeam == bestInBeam && score < bestScore)) {
            best = c;
            bestInBeam = inBeam;
            bestScore = score;
        }
    }
    if (!best) return false;
    selected_ = best;
    return true;
}

void FocusNavigator::Confirm() {
    Component* c = EnsureSelection();
    if (!c) return;
    if (auto* target = dynamic_cast<FocusTarget*>(c)) {
        target->OnFocusConfirm();
    } else if (auto* button = dynamic_cast<Button*>(c)) {
        button->Press();
    } else if (auto* field = dynamic_cast<TextInput*>(c)) {
        field->ActivateInputField();
    }
}

TextInput* FocusNavigator::TypingField() const {
    for (Component* c : Controls())
        if (auto* field = dynamic_cast<TextInput*>(c); field && field->isFocused()) return field;
    return nullptr;
}

void FocusNavigator::Back() {
    if (TextInput* field = TypingField()) {
        field->DeactivateInputField();
        return;
    }
    onBack.Invoke();
}

// --- The frame --------------------------------------------------------------------------------------------

void FocusNavigator::Update() {
    if (!IsActive()) {
        ShowFocus(false);
        return;
    }
    World& w = world();
    const InputState& input = w.input();
    const uint64_t frame = w.time().frameCount;
    const double now = w.time().unscaledTime;
    Navigators& mine = AllNavigators()[&w];

    // A control a pointer pressed, or a field that took the focus, is the selection.
    for (Component* c : Controls()) {
        auto* button = dynamic_cast<Button*>(c);
        auto* field = dynamic_cast<TextInput*>(c);
        if ((button && button->isPressed()) || (field && (field->isPressed() || field->isFocused()))) {
            selected_ = c;
            break;
        }
    }
    TextInput* typingField = TypingField();
    const bool typing = typingField || wasTyping_;
    wasTyping_ = typingField != nullptr;

    Vector2Int direction = typing ? Vector2Int{} : DirectionOf(input.Stick("move"));
    if (!(direction == heldDirection_)) {
        heldDirection_ = direction;
        nextRepeat_ = now + kRepeatAfter;
        if (!(direction == Vector2Int{}) && Take(mine.moveFrame, frame)) Move(direction);
    } else if (!(direction == Vector2Int{}) && now >= nextRepeat_) {
        nextRepeat_ = now + kRepeatEvery;
        if (Take(mine.moveFrame, frame)) Move(direction);
    }
    if (!typing && input.GetButtonDown("confirm") && Take(mine.confirmFrame, frame)) Confirm();
    // The confirm may have closed this navigator's screen.
    if (!isActiveAndEnabled() || !IsActive()) return;
    // Without anything to do on "back" it leaves the action to others (a pause menu's own handling).
    const bool answersBack = typingField || !onBack.calls.empty() || onBack.listenerCount() > 0;
    if (answersBack && input.GetButtonDown("back") && Take(mine.backFrame, frame)) Back();
    if (!isActiveAndEnabled() || !IsActive()) return;

    EnsureSelection();
    ShowFocus(!input.touchControlsWanted());
}

void FocusNavigator::ShowFocus(bool shown) {
    Component* c = shown ? selected() : nullptr;
    // A navigator that shows nothing leaves the highlight alone: another one may share it.
    if (!c && !focusShown_) return;
    focusShown_ = c != nullptr;
    Button* button = dynamic_cast<Button*>(c);
    if (Component* old = tinted_.Get(); old && old != button)
        if (auto* b = dynamic_cast<Button*>(old)) b->SetFocused(false);
    tinted_ = button;
    if (button) button->SetFocused(true);
    PlaceHighlight(c);
}

void FocusNavigator::PlaceHighlight(Component* control) {
    RectTransform* h = highlight_.Get();
    if (!h) return;
    if (!control) {
        if (h->entity().activeSelf()) h->entity().SetActive(false);
        return;
    }
    Rect r = ScreenRectOf(*control);
    Entity* parent = h->entity().parent();
    UiFrame pf = parent ? FrameOf(*parent) : UiFrame{};
    const float sx = std::fabs(pf.scale.x) > 0 ? std::fabs(pf.scale.x) : 1;
    const float sy = std::fabs(pf.scale.y) > 0 ? std::fabs(pf.scale.y) : 1;
    const Vector2 size{r.width / sx + 2 * highlightPadding, r.height / sy + 2 * highlightPadding};
    if (!(h->sizeDelta == size)) h->sizeDelta = size;
    Vector2 before = h->anchoredPosition;
    h->SetScreenPosition(Centre(r));
    // Re-setting the same place to within rounding would rebuild the canvas's tree every frame.
    if (std::fabs(before.x - h->anchoredPosition.x) < 1e-3f &&
        std::fabs(before.y - h->anchoredPosition.y) < 1e-3f)
        h->anchoredPosition = before;
    if (!h->entity().activeSelf()) h->entity().SetActive(true);
}

}  // namespace mh
