/*
 * Builds banner and full-screen test advertisements as trees of interface entities under this
 * component's own entity. A banner goes through three calls tied together by its id: one creates
 * it hidden, one fills in its label and reveals it, one destroys it. At most one full-screen
 * advertisement is tracked at a time, and showing another replaces it. Both kinds are held through
 * weak handles, so code that looks inside a banner first checks that its entity still exists.
 */
#include "platform/ads-standin/StandinAdsScreens.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace mh {

namespace {

constexpr Color kBannerColor{0.93f, 0.89f, 0.78f, 1};
constexpr Color kBannerEdge{0.55f, 0.42f, 0.25f, 1};
constexpr Color kBannerInk{0.2f, 0.14f, 0.1f, 1};
constexpr Color kScreenColor{0.12f, 0.16f, 0.3f, 1};
constexpr Color kScreenInk{0.96f, 0.93f, 0.85f, 1};
constexpr Color kButtonColor{0.8f, 0.3f, 0.25f, 1};

// Creates a child entity placed by its RectTransform. With equal anchors, size is the element's
// own size; with anchors spread from 0 to 1 it is added to the parent's size, so zero fills the
// parent and a negative value leaves a margin.
Entity* Element(Entity* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                Vector2 position, Vector2 size) {
    Entity* e = parent->world().CreateEntity(name, parent);
    auto* rect = e->AddComponent<RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->pivot = pivot;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return e;
}

Entity* Filled(Entity* parent, const char* name) {
    Entity* e = Element(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    return e;
}

// Both anchors and the pivot sit at the middle, so position is the offset of the box's centre from
// the parent's centre, with positive y upwards.
Text* Label(Entity* parent, const char* name, std::string text, int size, Color color, Vector2 position,
            Vector2 box) {
    Entity* e = Element(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, box);
    auto* label = e->AddComponent<Text>();
    label->text = std::move(text);
    label->size = size;
    label->color = color;
    label->horizontalAlignment = HorizontalAlignment::Center;
    label->verticalAlignment = VerticalAlignment::Middle;
    return label;
}

// A root canvas of the game's reference size in the band a banner reserves as well as below it.
Canvas* RootCanvas(Entity* e, int sortingOrder) {
    auto* canvas = e->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    canvas->coversReservedTop = true;
    e->AddComponent<RectTransform>();
    return canvas;
}

}  // namespace

void StandinAdsScreens::AddBanner(uint64_t id, AdPosition position) {
    Entity* root = world().CreateEntity("StandinBanner", &entity());
    RootCanvas(root, kBannerSortingOrder);
    bool top = position == AdPosition::Top;
    // The same y serves as anchor and pivot, which keeps the banner flush with its screen edge: 1
    // puts its top on the top edge, 0 its bottom on the bottom edge. Any position other than Top
    // ends up at the bottom.
    float y = top ? 1.f : 0.f;
    Entity* content = Element(root, "Banner", {0.5f, y}, {0.5f, y}, {0.5f, y}, {0, 0},
                              {kBannerWidthPoints, kBannerHeightPoints});
    content->AddComponent<Image>()->color = kBannerEdge;
    // Four units smaller than the stretched parent and centred in it, so 2 units of the edge
    // colour show on each side as a border.
    Entity* face = Element(content, "Face", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-4, -4});
    // The banner is an advertisement: a touch on it is its own, never the game's.
    auto* image = face->AddComponent<Image>();
    image->color = kBannerColor;
    image->raycastTarget = true;
    Label(face, "Title", "TEST BANNER AD", 2, kBannerInk, {0, 7}, {300, 20});
    Label(face, "Unit", "", 1, kBannerInk, {0, -11}, {300, 10});
    // Only the content is switched off. The root stays active with its canvas, which
    // PixelsPerPoint reads even before an advertisement is shown.
    content->SetActive(false);
    banners_.push_back({id, root, content});
}

// An unknown id changes nothing, and a repeated call just rewrites the label.
void StandinAdsScreens::ShowBanner(uint64_t id, const std::string& adUnitId) {
    for (Banner& b : banners_) {
        Entity* content = b.content.Get();
        if (b.id != id || !content) continue;
        // This path must match the entity names given in AddBanner; if they differ, the banner
        // still appears but without its unit text.
        if (Entity* unit = content->FindChild("Face/Unit"))
            if (auto* text = unit->GetComponent<Text>()) text->text = "320 x 50  " + adUnitId;
        content->SetActive(true);
    }
}

// The entities go first, because erasing the record drops the handle needed to reach them.
void StandinAdsScreens::RemoveBanner(uint64_t id) {
    for (Banner& b : banners_)
        if (b.id == id) mh::Destroy(b.root.Get());
    std::erase_if(banners_, [&](const Banner& b) { return b.id == id; });
}

float StandinAdsScreens::PixelsPerPoint() const {
    // A desktop screen's points are the units of the game's canvases, at the scale the player's interface
    // size gives them: a banner's own canvas has that scale.
    for (const Banner& b : banners_)
        if (Entity* root = b.root.Get())
            if (auto* canvas = root->GetComponent<Canvas>()) return canvas->scaleFactor();
    // Without a live banner canvas the scale is estimated from the screen height, rounded down to
    // whole steps from 1 up: 1080 gives 3, 900 gives 2.5 and so 2, while 270 stays at 0.75. A
    // height of zero gives 1, so the result is always positive on this path.
    float raw = float(world().screenHeight) / 360.f;
    if (!(raw > 0)) return 1;
    return raw >= 1 ? std::floor(raw) : raw;
}

void StandinAdsScreens::ShowFullScreen(const std::string& adUnitId, std::function<void()> onClose) {
    // Replacing a screen this way does not run the earlier one's onClose.
    HideFullScreen();
    Entity* root = world().CreateEntity("StandinAppOpenAd", &entity());
    RootCanvas(root, kFullScreenSortingOrder);
    Entity* backdrop = Filled(root, "Backdrop");
    auto* image = backdrop->AddComponent<Image>();
    image->color = kScreenColor;
    image->raycastTarget = true;  // nothing below takes a touch while it shows
    Label(backdrop, "Title", "TEST APP-OPEN AD", 4, kScreenInk, {0, 24}, {600, 40});
    Label(backdrop, "Note", "The game waits behind this screen.", 2, kScreenInk, {0, -12}, {600, 20});
    Label(backdrop, "Unit", adUnitId, 1, kScreenInk, {0, -36}, {600, 12});
    // Anchored and pivoted at the upper-right corner, 8 units in from both edges.
    Entity* close = Element(backdrop, "Close", {1, 1}, {1, 1}, {1, 1}, {-8, -8}, {72, 26});
    close->AddComponent<Image>()->color = kButtonColor;
    auto* button = close->AddComponent<Button>();
    // The button's listener is the callback alone; taking the screen down through HideFullScreen
    // is left to it.
    button->onClick.AddListener(std::move(onClose));
    Text* text = Label(close, "Label", "CLOSE", 2, kScreenInk, {0, 0}, {72, 26});
    text->outline = true;
    fullScreen_ = root;
}

void StandinAdsScreens::HideFullScreen() {
    mh::Destroy(fullScreen_.Get());
    // Clearing the handle makes fullScreenShowing answer false at once, whenever the entity itself
    // goes away.
    fullScreen_ = nullptr;
}

}  // namespace mh
