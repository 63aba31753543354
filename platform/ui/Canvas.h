#pragma once
// The root of an interface drawn in screen space. Everything below the canvas's entity is measured in
// canvas units: the screen is scaleFactor() pixels per unit, so a layout authored for the reference
// resolution (640 × 360 by default) looks the same on every screen size.
//
// Scaling: MatchHeight makes the reference height fill the screen's height (the usual choice for a
// landscape game: the width varies with the aspect ratio), MatchWidth the width, Fit whichever keeps the
// whole reference area visible. With wholeScale (the default) a factor of 1 or more is rounded down to a
// whole number, so every canvas unit is the same number of pixels and pixel art and text stay crisp; the
// canvas then covers a little more than the reference. A 1280 × 720 screen gives 2 (640 × 360 units),
// 1920 × 1080 gives 3, 2400 × 1080 gives 3 (800 × 360), 1366 × 768 gives 2 (683 × 384).
//
// The player may size the interface (the settings screen): SetUserScale multiplies every canvas's factor,
// and with smooth the factor is used as it comes instead of being rounded down, so the interface keeps its
// size on every screen (just below 720 pixels high the whole-number rule halves it) at the cost of art
// pixels of slightly unequal sizes; smooth, MatchHeight also keeps the reference width on the screen, so a
// screen narrower than the reference's shape (4:3, 16:10) shows the whole layout, a little smaller. It
// holds for every canvas of the program.
//
// The screen is World::screenWidth × screenHeight. Canvases draw in the order of sortingOrder (lowest
// first, ties in creation order); a canvas is a root: a Canvas below another canvas's entity counts as an
// ordinary element of the outer one.
//
// Each frame, in its Update, a canvas hands the frame's pointer input to its elements (see UiInput.h).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

namespace mh {

class World;

enum class CanvasScaleMode : uint8_t { MatchHeight, MatchWidth, Fit };

inline std::span<const EnumName<CanvasScaleMode>> EnumNames(CanvasScaleMode*) {
    static const EnumName<CanvasScaleMode> names[] = {{CanvasScaleMode::MatchHeight, "MatchHeight"},
                                                      {CanvasScaleMode::MatchWidth, "MatchWidth"},
                                                      {CanvasScaleMode::Fit, "Fit"}};
    return names;
}

class Canvas : public Component {
public:
    Vector2 referenceResolution{640, 360};
    CanvasScaleMode scaleMode = CanvasScaleMode::MatchHeight;
    bool wholeScale = true;
    int sortingOrder = 0;
    // Lays out over the band World::screenReservedTop keeps for an advertisement banner too (the banner's
    // own canvases); every other root canvas stays below it.
    bool coversReservedTop = false;
    // For a screen that needs its whole reference height: while the band is kept, the canvas shrinks
    // (without rounding to whole pixels) so the reference height still fits below it, instead of its
    // elements crowding into each other.
    bool fitBelowReservedTop = false;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The player's size for every canvas: factor (above 0) times the factor the screen gives, and smooth
    // to skip the rounding down to a whole number.
    struct UserScale {
        float factor = 1;
        bool smooth = false;
        bool operator==(const UserScale&) const = default;
    };
    static void SetUserScale(UserScale scale);
    static UserScale userScale();

    // Screen pixels per canvas unit on a screen of this size.
    float ScaleFactorFor(int screenWidth, int screenHeight) const;
    float scaleFactor() const;
    // The screen in canvas units.
    Vector2 size() const;
    // The frame of the canvas itself: the whole screen less World::screenSafeInsets and the reserved top.
    UiFrame RootFrame() const;
    // No Canvas above this one.
    bool isRoot() const;
    // This canvas's elements as things stand (see UiTree.h): kept from frame to frame, built again only
    // when something it is made of changed.
    std::shared_ptr<const UiTree> Tree() const { return tree_.Get(*this); }

    // Every enabled root canvas of the world, in drawing order.
    static std::vector<Canvas*> RootCanvases(const World& world);
    // True when a pointer at this screen point would land on an interface element (a control, or an image
    // that catches pointers), so the game's own use of the pointer can step aside.
    static bool IsPointerOverInterface(const World& world, Vector2 screenPixels);

private:
    mutable UiTreeCache tree_;
    uint64_t creation_ = 0;  // ties in sortingOrder draw in creation order
};

// The canvas an element belongs to (its nearest root canvas), or null.
Canvas* CanvasOf(const Entity& entity);

}  // namespace mh
