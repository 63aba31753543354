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

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/Assets.h"
#include "platform/FieldVisitor.h"
#include "platform/Math.h"

namespace mh {

class Component;
class Material;
class ParticleSystem;
class SpriteRenderer;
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
    Rect texels{0, 0, 1, 1};  // the part of the sheet shown
    Color color = Color::White();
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
    // Adds every enabled sprite drawer, particle emitter and trail of the world, in the world's component
    // order (which decides between items of equal layer and order).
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
        uint32_t vertexCount;  // 4 for a quad; an even count for a strip
    };
    void AddItem(uint32_t texture, const Material* material, SortKey key, uint32_t vertexCount);
    uint32_t SpriteTexture(const SpriteRenderer& drawer);
    void SortItems();

    // What kind of drawer each component class is, found once per class: a dynamic_cast per component
    // and kind would cost more than the rest of the frame's batching.
    enum class DrawerKind : uint8_t { None, Sprite, Particles, Trail };
    struct TypeMemo {
        const std::type_info* type;
        DrawerKind kind;
    };
    DrawerKind KindOf(const Component& component);
    std::vector<TypeMemo> typeMemo_;

    SortingLayers layers_;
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
