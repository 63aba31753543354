#pragma once
// Turns this frame's drawers into ordered, merged draw calls, without touching any graphics device: the GLES
// renderer uploads what it builds, tests and benchmarks read it directly.
//
// Order: sorting layer (in the order of the layer list; layers the list does not name come first), then
// sorting order, then the order the drawers were added (creation order, since drawers are collected in the
// world's component order). Consecutive items with the same texture and material become one batch: one
// draw call over a range of the index buffer.
//
// Geometry is in world units (cells). Texture coordinates are in texels of the sheet, counted from its
// lower-left corner like Sprite::rect, so the batcher never needs to know how big a texture is; the vertex
// shader divides by the texture's size.
//
// Tile layers: every tile of a visible layer is a quad filling its cell, drawn with the layer's material,
// colour, sorting layer and order; the cell's orientation matrix flips and turns the picture inside the
// cell (the quad itself stays on the cell's corners, so neighbouring tiles share their edges exactly and
// no seam can open between them). A layer is one item per run of tiles from the same sheet, so a whole
// room layer costs one sort entry, and layers of many rooms with one material merge into one draw call.
//
// Animated tiles show the picture of the animation clock (SetAnimationTime), each cell a fixed part of a
// loop later than its neighbours (a hash of the cell), so a row of torches does not flicker in step.
//
// A filter (one camera's pass) keeps out what that camera does not draw: sorting layers outside its
// culling mask, and anything wholly outside its view. Tile layers visit only the cells inside the view.

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"

namespace mh {

class Component;
class Material;
class ParticleSystem;
class SpriteRenderer;
class Tilemap;
class TrailRenderer;
class World;

// The authored list of sorting layers, back to front: assets/data/sortingLayers.json,
//   { "layers": ["Default", "Ground", ...] }
struct SortingLayerList : DataAsset {
    std::vector<std::string> layers;
    void Fields(FieldVisitor& v) { v("layers", layers); }
};

class SortingLayers {
public:
    static constexpr const char* kAssetPath = "data/sortingLayers.json";

    // Only "Default".
    SortingLayers() : names_{"Default"} {}
    explicit SortingLayers(std::vector<std::string> names) : names_(std::move(names)) {}
    // The authored list; only "Default" (and the loader's error line) when the asset is missing.
    static SortingLayers FromAsset(std::string_view path = kAssetPath);

    // Position in the list, or -1 for a layer the list does not name.
    int IndexOf(std::string_view name) const;
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
};

struct SpriteVertex {
    float x = 0, y = 0;  // world units
    float u = 0, v = 0;  // texels from the sheet's lower-left corner
    uint8_t r = 255, g = 255, b = 255, a = 255;
};
static_assert(sizeof(SpriteVertex) == 20, "the renderer's vertex layout assumes a packed 20-byte vertex");

// One draw call: indices [firstIndex, firstIndex + indexCount) of indices(), drawn as triangles.
struct DrawBatch {
    uint32_t texture = 0;                // a key from TextureKey()
    const Material* material = nullptr;  // null: the default sprite material
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// Where an item goes in the drawing order.
struct SortKey {
    int layerIndex = -1;  // from SortingLayers::IndexOf
    int sortingOrder = 0;
};

// A free quad: four corners in world units, counter-clockwise from the lower-left of the image.
struct QuadDraw {
    uint32_t texture = 0;
    const Material* material = nullptr;
    SortKey key;
    Vector2 corners[4];
    Rect texels{0, 0, 1, 1};  // the rectangle of the sheet shown
    Color color = Color::White();
};

// What one pass draws: the sorting layers of layerMask (bit i + 1 for layer index i; bit 0 stands for the
// layers the list does not name) and, with cullToView, only what overlaps view (world units).
struct DrawFilter {
    static constexpr uint64_t kAllLayers = ~uint64_t(0);
    uint64_t layerMask = kAllLayers;
    bool cullToView = false;
    Rect view;
};

// A ribbon (a trail): consecutive pairs of vertices, each pair one cross-section, joined by quads.
struct StripDraw {
    uint32_t texture = 0;
    const Material* material = nullptr;
    SortKey key;
    std::vector<SpriteVertex> vertices;  // even count, at least 4 to draw anything
};

class SpriteBatcher {
public:
    explicit SpriteBatcher(SortingLayers layers = {});

    void SetSortingLayers(SortingLayers layers) { layers_ = std::move(layers); }
    const SortingLayers& sortingLayers() const { return layers_; }
    SortKey KeyFor(std::string_view sortingLayerName, int sortingOrder) const {
        return {layers_.IndexOf(sortingLayerName), sortingOrder};
    }
    // The mask of these sorting layers for DrawFilter::layerMask; an empty list is every layer. Names the
    // layer list lacks all stand for the unlisted layers.
    uint64_t LayerMask(const std::vector<std::string>& sortingLayerNames) const;

    // Applies to everything added from now on (Clear keeps it).
    void SetFilter(const DrawFilter& filter) { filter_ = filter; }
    // The clock animated tiles play by, in seconds; kept until set again. Drawing only: nothing the game
    // decides reads it.
    void SetAnimationTime(double seconds) { animationTime_ = seconds; }
    double animationTime() const { return animationTime_; }
    const DrawFilter& filter() const { return filter_; }
    bool Draws(SortKey key) const;

    // A small number standing for a texture path, the same for the same path for the batcher's life.
    // Key 0 is the empty path: plain white, for untextured shapes.
    uint32_t TextureKey(std::string_view path);
    const std::string& TexturePath(uint32_t key) const { return texturePaths_[key]; }
    size_t textureKeyCount() const { return texturePaths_.size(); }

    // Starts a new frame: forgets every item (texture keys stay).
    void Clear();
    // Adds a sprite drawer as it stands (a drawer without a sprite adds nothing).
    void AddSprite(const SpriteRenderer& drawer);
    // Every live particle as a quad of its size (height; the width follows the sprite's proportions),
    // turned by its rotation, in its colour; untextured without sprites.
    void AddParticles(const ParticleSystem& emitter);
    // The trail as a ribbon from its oldest point to the entity, untextured, in its widths and colours.
    void AddTrail(const TrailRenderer& trail);
    // Every tile of a visible tile layer (inside the filter's view, when it has one).
    void AddTilemap(const Tilemap& map);
    // Adds every enabled sprite drawer, tile layer, particle emitter and trail of the world, in the world's
    // component order (which decides between items of equal layer and order).
    void AddWorld(const World& world);
    void AddQuad(const QuadDraw& quad);
    void AddStrip(const StripDraw& strip);

    // Sorts what was added and fills indices() and batches().
    void Build();

    size_t itemCount() const { return items_.size(); }
    const std::vector<SpriteVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    // After Build: the items in drawing order, as their positions in the order they were added.
    const std::vector<uint32_t>& drawOrder() const { return sorted_; }

private:
    struct Item {
        uint64_t sortKey;  // layer and order; ties keep the order items were added
        uint32_t texture;
        const Material* material;
        uint32_t firstVertex;
        uint32_t vertexCount;  // a multiple of 4 for quads; an even count for a strip
        bool strip;
    };
    // Makes an item of the last vertexCount vertices, or drops them when the filter keeps them out
    // (checkView: test them against the view; tile layers have already kept to it).
    void AddItem(uint32_t texture, const Material* material, SortKey key, uint32_t vertexCount, bool strip,
                 bool checkView = true);
    uint32_t SpriteTexture(const SpriteRenderer& drawer);
    void SortItems();

    // What kind of drawer each component class is, found once per class: a dynamic_cast per component
    // and kind would cost more than the rest of the frame's batching.
    enum class DrawerKind : uint8_t { None, Sprite, Tiles, Particles, Trail };
    struct TypeMemo {
        const std::type_info* type;
        DrawerKind kind;
    };
    DrawerKind KindOf(const Component& component);
    std::vector<TypeMemo> typeMemo_;

    SortingLayers layers_;
    DrawFilter filter_;
    double animationTime_ = 0;
    std::vector<std::string> texturePaths_;
    // The texture key a sprite asset was last seen with, so most drawers skip the path lookup.
    struct SpriteMemo {
        const void* sprite = nullptr;
        uint32_t key = 0;
    };
    std::vector<SpriteMemo> spriteMemo_;

    std::vector<Item> items_;
    std::vector<SpriteVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<DrawBatch> batches_;
    std::vector<uint32_t> sorted_, sortScratch_;
};

}  // namespace mh
