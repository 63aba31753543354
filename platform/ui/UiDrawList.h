#pragma once
// What the interface draws this frame, for the renderer: screen-space quads in drawing order, built from
// the world after its frame.
//
// Order: canvases by sortingOrder (ties in creation order), then each canvas's tree in order (a parent
// before its children, siblings in order; on one entity its Image before its Text), then, for a focused
// text field, the caret after its text. Each label gives its outline quads first, then its glyphs.
//
// Each quad:
//   rect     screen pixels, origin at the lower-left corner (World::screenWidth × screenHeight)
//   texture  a key; TexturePath(key) is "" for plain white (untextured colour), a sheet's asset path (as a
//            Sprite names it), or a font atlas, "font:<font path>" (Font::FromTexturePath gives the font,
//            whose atlasRgba() is the picture, bottom row first)
//   uv       texels from the sheet's lower-left corner: rect's lower-left corner shows (uv.x, uv.y), its
//            upper-right corner (uv.xMax(), uv.yMax()); a negative width or height mirrors. Plain quads
//            have (0, 0, 1, 1).
//   color    multiplies the texel (straight alpha), group opacity included
//   clip     where the element may draw (the screen, or a scroll list's view). Quads are already cut to
//            it, so a renderer may ignore it; it is there for one that prefers a scissor rectangle.
// Glyphs of text on whole-number canvas scales land on whole pixels; sample with nearest filtering.
//
// World-space labels (Text outside every canvas) are drawn with the world instead: AddWorldText hands them
// to the sprite batcher as quads on their sorting layer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Math.h"

namespace mh {

class Component;
class SpriteBatcher;
class World;

enum class UiQuadKind : uint8_t { Image, Glyph, Outline, Caret };

struct UiQuad {
    Rect rect;
    uint32_t texture = 0;
    Rect uv{0, 0, 1, 1};
    Color color = Color::White();
    Rect clip;
    UiQuadKind kind = UiQuadKind::Image;
    const Component* source = nullptr;  // the Image, Text or TextInput it comes from
};

class UiDrawList {
public:
    UiDrawList();

    // Forgets the last frame's quads (texture keys stay) and lists this frame's.
    void Build(const World& world);

    const std::vector<UiQuad>& quads() const { return quads_; }
    // A small number standing for a texture path, the same for the same path for the list's life; key 0
    // is "" (plain white).
    uint32_t TextureKey(std::string_view path);
    const std::string& TexturePath(uint32_t key) const { return texturePaths_[key]; }
    size_t textureCount() const { return texturePaths_.size(); }

private:
    std::vector<UiQuad> quads_;
    std::vector<std::string> texturePaths_;
};

// Adds every world-space label of the world to the batcher: one quad per glyph (outlines first), in world
// units, on the label's sorting layer and order, textured with the font's atlas (TextureKey of
// Font::TexturePath()).
void AddWorldText(SpriteBatcher& batcher, const World& world);

// Cuts a quad to a rectangle, texture coordinates with it. False when nothing is left.
bool ClipQuad(UiQuad& quad, Rect clip);

}  // namespace mh
