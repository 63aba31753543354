#pragma once
// A label. Inside a canvas it fills its element's rectangle (alignment and wrapping work within it) and one
// font pixel is `size` canvas units. Outside every canvas it is world-space text: it stands at its entity
// (position, rotation and scale) on a sorting layer like a sprite, one font pixel is worldUnitsPerPixel
// × size world units (1/16 by default, the size of an art pixel), and worldSize (world units; zero for a
// point) is the box that alignment and wrapping use, centred on the entity.
//
// Line breaks: "\n" always; with wrap, also at spaces (or inside a word too long for a line).

#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

namespace mh {

class Text : public Component {
public:
    std::string text;
    const Font* font = nullptr;  // none: the game's font (Font::Default)
    Color color = Color::White();
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::Left;
    VerticalAlignment verticalAlignment = VerticalAlignment::Top;
    bool wrap = false;
    int size = 1;  // whole font pixels, so text stays crisp
    int lineSpacing = 0;
    FontStyle fontStyle = FontStyle::Normal;
    bool outline = false;
    Color outlineColor = Color::Black();
    // World-space text only.
    float worldUnitsPerPixel = 1.f / 16;
    Vector2 worldSize{};
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    void Fields(FieldVisitor& v) override;

    const Font* ResolvedFont() const { return font ? font : Font::Default(); }
    TextStyle Style() const;
    // The layout of a string in a box (kept until the string, box or style changes, so unchanged labels
    // cost nothing per frame). Null without a font.
    const TextLayout* Layout(std::string_view content, Rect box) const;
    // The size the text takes without wrapping, in layout units (canvas units inside a canvas).
    Vector2 PreferredSize() const;

private:
    mutable std::string cachedText_;
    mutable Rect cachedBox_{};
    mutable TextStyle cachedStyle_{};
    mutable const Font* cachedFont_ = nullptr;
    mutable TextLayout cached_;
};

}  // namespace mh
