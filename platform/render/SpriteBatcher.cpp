#include "platform/render/SpriteBatcher.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/runtime/Transform.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"
#include "platform/tiles/Tilemap.h"

namespace mh {

namespace {

constexpr size_t kSpriteMemoSize = 1024;  // a power of two

// How far tile pictures are pulled in from their edges, in texels: a sample that falls exactly on a cell's
// edge (zoomed views, odd window sizes) then still reads the tile's own texel, never its neighbour's on the
// sheet. Far too small to move any texel that is drawn.
constexpr float kTileInset = 1.f / 64;

uint8_t ToByte(float c) {
    return uint8_t(std::clamp(c, 0.f, 1.f) * 255.f + 0.5f);
}

// Layer (+1, so "unlisted" sorts first) above the order, whose sign bit is flipped so that negative orders
// come first as unsigned numbers: one integer comparison gives layer, then order.
uint64_t PackSortKey(SortKey key) {
    uint64_t layer = uint64_t(std::clamp(key.layerIndex + 1, 0, 255));
    uint64_t order = uint64_t(uint32_t(key.sortingOrder) ^ 0x80000000u);
    return (layer << 32) | order;
}

int MaskBit(int layerIndex) {
    return std::clamp(layerIndex + 1, 0, 63);
}

// A flip or quarter turn: each axis of the picture lands on one axis of the cell, either way round.
bool IsSignedPermutation(const Matrix4x4& m) {
    auto unit = [](float v) { return v == 0.f || v == 1.f || v == -1.f; };
    if (!unit(m.m[0]) || !unit(m.m[1]) || !unit(m.m[4]) || !unit(m.m[5])) return false;
    if (m.m[12] != 0 || m.m[13] != 0) return false;
    return std::abs(m.m[0] * m.m[5] - m.m[4] * m.m[1]) == 1.f;
}

// A fixed number in 0 … 1 per cell, well mixed, so that neighbouring animated tiles start their loops
// at unrelated points.
double CellPhase(Vector3Int c) {
    uint32_t h = uint32_t(c.x) * 0x9E3779B1u ^ uint32_t(c.y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return double(h >> 8) / double(1u << 24);
}

}  // namespace

SortingLayers SortingLayers::FromAsset(std::string_view path) {
    const SortingLayerList* list = Assets::Load<SortingLayerList>(path);
    if (!list || list->layers.empty()) return SortingLayers();
    return SortingLayers(list->layers);
}

int SortingLayers::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return int(i);
    return -1;
}

SpriteBatcher::SpriteBatcher(SortingLayers layers)
    : layers_(std::move(layers)), texturePaths_{""}, spriteMemo_(kSpriteMemoSize) {}

uint32_t SpriteBatcher::TextureKey(std::string_view path) {
    // Few textures (a handful of sheets), so a linear search beats hashing; the sprite memo keeps this
    // off the common path anyway.
    for (size_t i = 0; i < texturePaths_.size(); ++i)
        if (texturePaths_[i] == path) return uint32_t(i);
    texturePaths_.emplace_back(path);
    return uint32_t(texturePaths_.size() - 1);
}

uint32_t SpriteBatcher::SpriteTexture(const SpriteRenderer& drawer) {
    const Sprite* sprite = drawer.sprite;
    SpriteMemo& memo = spriteMemo_[(reinterpret_cast<uintptr_t>(sprite) >> 4) & (kSpriteMemoSize - 1)];
    // The path check keeps the memo right when a freed sprite's address is reused by another asset.
    if (memo.sprite == sprite && texturePaths_[memo.key] == sprite->texture) return memo.key;
    memo = {sprite, TextureKey(sprite->texture)};
    return memo.key;
}

void SpriteBatcher::Clear() {
    items_.clear();
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    sorted_.clear();
}

uint64_t SpriteBatcher::LayerMask(const std::vector<std::string>& names) const {
    if (names.empty()) return DrawFilter::kAllLayers;
    uint64_t mask = 0;
    for (const std::string& name : names)
        mask |= uint64_t(1) << MaskBit(layers_.IndexOf(name));
    return mask;
}

bool SpriteBatcher::Draws(SortKey key) const {
    return (filter_.layerMask >> MaskBit(key.layerIndex)) & 1;
}

void SpriteBatcher::AddItem(uint32_t texture, const Material* material, SortKey key, uint32_t vertexCount,
                            bool strip, bool checkView) {
    uint32_t first = uint32_t(vertices_.size() - vertexCount);
    bool keep = Draws(key);
    if (keep && checkView && filter_.cullToView) {
        float x0 = vertices_[first].x, x1 = x0, y0 = vertices_[first].y, y1 = y0;
        for (uint32_t i = first + 1; i < first + vertexCount; ++i) {
            x0 = std::min(x0, vertices_[i].x), x1 = std::max(x1, vertices_[i].x);
            y0 = std::min(y0, vertices_[i].y), y1 = std::max(y1, vertices_[i].y);
        }
        const Rect& v = filter_.view;
        keep = x1 >= v.x && x0 <= v.xMax() && y1 >= v.y && y0 <= v.yMax();
    }
    if (!keep) {
        vertices_.resize(first);
        return;
    }
    items_.push_back({PackSortKey(key), texture, material, first, vertexCount, strip});
}

void SpriteBatcher::AddSprite(const SpriteRenderer& drawer) {
    const Sprite* sprite = drawer.sprite;
    if (!sprite) return;
    SortKey key = KeyFor(drawer.sortingLayerName, drawer.sortingOrder);
    if (!Draws(key)) return;
    const Transform& t = drawer.transform();
    Vector2 size = sprite->worldSize();
    float x0 = -sprite->pivot.x * size.x, x1 = x0 + size.x;
    float y0 = -sprite->pivot.y * size.y, y1 = y0 + size.y;
    // Flipping mirrors the picture about the pivot, which is the entity's position.
    if (drawer.flipX) std::tie(x0, x1) = std::pair(-x1, -x0);
    if (drawer.flipY) std::tie(y0, y1) = std::pair(-y1, -y0);
    Vector3 p = t.position();
    Vector3 s = t.lossyScale();
    float rot = t.rotation();
    // Columns of the sprite's world matrix.
    float ax = s.x, ay = 0, bx = 0, by = s.y;
    if (rot != 0) {
        float r = rot * math::kDegToRad, c = std::cos(r), sn = std::sin(r);
        ax = c * s.x, ay = sn * s.x, bx = -sn * s.y, by = c * s.y;
    }
    const Rect& tex = sprite->rect;
    uint8_t cr = ToByte(drawer.color.r), cg = ToByte(drawer.color.g), cb = ToByte(drawer.color.b),
            ca = ToByte(drawer.color.a);
    auto corner = [&](float lx, float ly, float u, float v) {
        vertices_.push_back({p.x + ax * lx + bx * ly, p.y + ay * lx + by * ly, u, v, cr, cg, cb, ca});
    };
    // The left edge shows the sheet's right column when flipped.
    float u0 = drawer.flipX ? tex.xMax() : tex.x, u1 = drawer.flipX ? tex.x : tex.xMax();
    float v0 = drawer.flipY ? tex.yMax() : tex.y, v1 = drawer.flipY ? tex.y : tex.yMax();
    corner(x0, y0, u0, v0);
    corner(x1, y0, u1, v0);
    corner(x1, y1, u1, v1);
    corner(x0, y1, u0, v1);
    AddItem(SpriteTexture(drawer), drawer.sharedMaterial(), key, 4, false);
}

void SpriteBatcher::AddTilemap(const Tilemap& map) {
    if (!map.visible()) return;
    SortKey key = KeyFor(map.sortingLayerName, map.sortingOrder);
    if (!Draws(key)) return;
    const Grid* grid = map.layoutGrid();
    Vector3 cell = grid ? grid->cellSize : Vector3{1, 1, 0};
    // One step in x and one in y across the cells, in the world: the layer's own transform over the grid's
    // cell size (the grid's origin sits on this entity or above it, as in rooms).
    const Transform& t = map.transform();
    Vector3 p = t.position();
    Vector3 s = t.lossyScale();
    float ax = s.x * cell.x, ay = 0, bx = 0, by = s.y * cell.y;
    if (float rot = t.rotation(); rot != 0) {
        float r = rot * math::kDegToRad, c = std::cos(r), sn = std::sin(r);
        ax = c * s.x * cell.x, ay = sn * s.x * cell.x, bx = -sn * s.y * cell.y, by = c * s.y * cell.y;
    }
    float det = ax * by - bx * ay;
    if (det == 0) return;

    Vector2Int lo{std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::min() / 2};
    Vector2Int hi{std::numeric_limits<int>::max() / 2, std::numeric_limits<int>::max() / 2};
    if (filter_.cullToView) {
        // The view's corners in cell coordinates; every cell the view's box touches is kept.
        const Rect& v = filter_.view;
        float i0 = std::numeric_limits<float>::max(), i1 = -i0, j0 = i0, j1 = -i0;
        for (Vector2 corner : {Vector2{v.x, v.y}, Vector2{v.xMax(), v.y}, Vector2{v.x, v.yMax()},
                               Vector2{v.xMax(), v.yMax()}}) {
            float dx = corner.x - p.x, dy = corner.y - p.y;
            float i = (by * dx - bx * dy) / det, j = (ax * dy - ay * dx) / det;
            i0 = std::min(i0, i), i1 = std::max(i1, i), j0 = std::min(j0, j), j1 = std::max(j1, j);
        }
        constexpr float kLimit = 1e9f;  // a view far beyond any layer still converts without overflow
        lo = {int(std::floor(std::clamp(i0, -kLimit, kLimit))),
              int(std::floor(std::clamp(j0, -kLimit, kLimit)))};
        hi = {int(std::floor(std::clamp(i1, -kLimit, kLimit))) + 1,
              int(std::floor(std::clamp(j1, -kLimit, kLimit))) + 1};
    }

    uint8_t cr = ToByte(map.color.r), cg = ToByte(map.color.g), cb = ToByte(map.color.b),
            ca = ToByte(map.color.a);
    const Material* material = map.sharedMaterial();
    uint32_t runFirst = uint32_t(vertices_.size());
    uint32_t runTexture = 0;
    const Tile* lastTile = nullptr;
    uint32_t lastKey = 0;
    auto endRun = [&] {
        uint32_t n = uint32_t(vertices_.size()) - runFirst;
        if (n) AddItem(runTexture, material, key, n, false, false);
        runFirst = uint32_t(vertices_.size());
    };
    map.ForEachTileIn(lo, hi, [&](Vector3Int c, const Tile& tile, const Matrix4x4& m) {
        if (&tile != lastTile) {
            lastTile = &tile;
            lastKey = texturePaths_[lastKey] == tile.texture ? lastKey : TextureKey(tile.texture);
        }
        if (lastKey != runTexture) {
            endRun();
            runTexture = lastKey;
        }
        const Rect& r = tile.animation.empty()
                            ? tile.rect
                            : tile.RectAt(animationTime_ + CellPhase(c) * double(tile.AnimationLength()));
        float u[2] = {r.x + kTileInset, r.xMax() - kTileInset};
        float w[2] = {r.y + kTileInset, r.yMax() - kTileInset};
        // The cell's corners, counter-clockwise from the lower-left, as (-1 | +1) signs of x and y.
        constexpr float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
        float fx = float(c.x), fy = float(c.y);
        if (IsSignedPermutation(m)) {
            // The corner of the picture each cell corner shows: the inverse (the transpose) of the turn.
            for (int k = 0; k < 4; ++k) {
                float tx = m.m[0] * sx[k] + m.m[1] * sy[k], ty = m.m[4] * sx[k] + m.m[5] * sy[k];
                float gx = fx + (sx[k] > 0), gy = fy + (sy[k] > 0);
                vertices_.push_back(
                    {p.x + ax * gx + bx * gy, p.y + ay * gx + by * gy, u[tx > 0], w[ty > 0], cr, cg, cb, ca});
            }
        } else {
            // Any other matrix moves the picture's corners about the cell centre (in cells).
            for (int k = 0; k < 4; ++k) {
                Vector3 q = m.MultiplyPoint({sx[k] * 0.5f, sy[k] * 0.5f, 0});
                float gx = fx + 0.5f + q.x, gy = fy + 0.5f + q.y;
                vertices_.push_back({p.x + ax * gx + bx * gy, p.y + ay * gx + by * gy, u[sx[k] > 0],
                                     w[sy[k] > 0], cr, cg, cb, ca});
            }
        }
    });
    endRun();
}

void SpriteBatcher::AddParticles(const ParticleSystem& emitter) {
    SortKey key = KeyFor(emitter.sortingLayerName, emitter.sortingOrder);
    if (!Draws(key)) return;
    QuadDraw q;
    q.material = emitter.material;
    q.key = key;
    const Sprite* lastSprite = nullptr;
    uint32_t lastKey = 0;
    for (const Particle& p : emitter.particles()) {
        const Sprite* sprite = emitter.SpriteFor(p);
        float aspect = 1;
        if (sprite) {
            if (sprite != lastSprite) {
                lastSprite = sprite;
                lastKey = TextureKey(sprite->texture);
            }
            q.texture = lastKey;
            q.texels = sprite->rect;
            aspect = sprite->rect.height > 0 ? sprite->rect.width / sprite->rect.height : 1.f;
        } else {
            q.texture = 0;
            q.texels = {0, 0, 1, 1};
        }
        float hx = p.size * aspect * 0.5f, hy = p.size * 0.5f;
        float r = p.rotation * math::kDegToRad, c = std::cos(r), sn = std::sin(r);
        const float lx[4] = {-hx, hx, hx, -hx}, ly[4] = {-hy, -hy, hy, hy};
        for (int i = 0; i < 4; ++i)
            q.corners[i] = {p.position.x + c * lx[i] - sn * ly[i], p.position.y + sn * lx[i] + c * ly[i]};
        q.color = p.color;
        AddQuad(q);
    }
}

void SpriteBatcher::AddTrail(const TrailRenderer& trail) {
    // The recorded points, oldest first, then the entity itself unless it stands on the newest point.
    struct Section {
        Vector2 at;
        float age;
    };
    std::vector<Section> sections;
    sections.reserve(trail.points().size() + 1);
    for (const TrailPoint& p : trail.points())
        sections.push_back({p.position.xy(), p.age});
    Vector2 here = trail.transform().position().xy();
    if (sections.empty() || (sections.back().at - here).SqrMagnitude() > 1e-8f) sections.push_back({here, 0});
    if (sections.size() < 2) return;

    StripDraw strip;
    strip.material = trail.material;
    strip.key = KeyFor(trail.sortingLayerName, trail.sortingOrder);
    if (!Draws(strip.key)) return;
    strip.vertices.reserve(sections.size() * 2);
    Vector2 lastDirection{1, 0};
    for (size_t i = 0; i < sections.size(); ++i) {
        // The direction through a point is the one from its neighbours, so corners bend smoothly.
        Vector2 d = sections[std::min(i + 1, sections.size() - 1)].at - sections[i > 0 ? i - 1 : 0].at;
        if (d.SqrMagnitude() > 1e-12f) lastDirection = d.Normalized();
        Vector2 side{-lastDirection.y, lastDirection.x};
        float half = trail.WidthAt(sections[i].age) * 0.5f;
        Color col = trail.ColorAt(sections[i].age);
        uint8_t cr = ToByte(col.r), cg = ToByte(col.g), cb = ToByte(col.b), ca = ToByte(col.a);
        Vector2 left = sections[i].at + side * half, right = sections[i].at - side * half;
        float u = float(i) / float(sections.size() - 1);
        strip.vertices.push_back({left.x, left.y, u, 1, cr, cg, cb, ca});
        strip.vertices.push_back({right.x, right.y, u, 0, cr, cg, cb, ca});
    }
    AddStrip(strip);
}

SpriteBatcher::DrawerKind SpriteBatcher::KindOf(const Component& component) {
    const std::type_info* type = &typeid(component);
    for (const TypeMemo& m : typeMemo_)
        if (m.type == type) return m.kind;
    DrawerKind kind = dynamic_cast<const SpriteRenderer*>(&component)   ? DrawerKind::Sprite
                      : dynamic_cast<const Tilemap*>(&component)        ? DrawerKind::Tiles
                      : dynamic_cast<const ParticleSystem*>(&component) ? DrawerKind::Particles
                      : dynamic_cast<const TrailRenderer*>(&component)  ? DrawerKind::Trail
                                                                        : DrawerKind::None;
    // Drawer classes first, so the common lookups end early.
    typeMemo_.insert(kind == DrawerKind::None ? typeMemo_.end() : typeMemo_.begin(), {type, kind});
    return kind;
}

void SpriteBatcher::AddWorld(const World& world) {
    for (const Component* c : world.FindObjectsOfType<Component>()) {
        switch (KindOf(*c)) {
            case DrawerKind::Sprite:
                AddSprite(static_cast<const SpriteRenderer&>(*c));
                break;
            case DrawerKind::Tiles:
                AddTilemap(static_cast<const Tilemap&>(*c));
                break;
            case DrawerKind::Particles:
                AddParticles(static_cast<const ParticleSystem&>(*c));
                break;
            case DrawerKind::Trail:
                AddTrail(static_cast<const TrailRenderer&>(*c));
                break;
            case DrawerKind::None:
                break;
        }
    }
}

void SpriteBatcher::AddQuad(const QuadDraw& q) {
    uint8_t cr = ToByte(q.color.r), cg = ToByte(q.color.g), cb = ToByte(q.color.b), ca = ToByte(q.color.a);
    const Rect& t = q.texels;
    const float us[4] = {t.x, t.xMax(), t.xMax(), t.x};
    const float vs[4] = {t.y, t.y, t.yMax(), t.yMax()};
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({q.corners[i].x, q.corners[i].y, us[i], vs[i], cr, cg, cb, ca});
    AddItem(q.texture, q.material, q.key, 4, false);
}

void SpriteBatcher::AddStrip(const StripDraw& strip) {
    size_t n = strip.vertices.size() & ~size_t(1);
    if (n < 4) return;
    vertices_.insert(vertices_.end(), strip.vertices.begin(), strip.vertices.begin() + long(n));
    AddItem(strip.texture, strip.material, strip.key, uint32_t(n), true);
}

void SpriteBatcher::SortItems() {
    // A least-significant-digit radix sort over the 40 key bits, a byte at a time: stable, so items with
    // equal keys keep the order they were added, and bytes every key shares (most of them: few layers,
    // small orders) cost one counting pass and no moves.
    size_t n = items_.size();
    sorted_.resize(n);
    sortScratch_.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        sorted_[i] = i;
    for (int shift = 0; shift < 40; shift += 8) {
        uint32_t count[257] = {};
        for (const Item& item : items_)
            ++count[((item.sortKey >> shift) & 0xff) + 1];
        if (std::any_of(count + 1, count + 257, [n](uint32_t c) { return c == n; })) continue;
        for (int b = 0; b < 256; ++b)
            count[b + 1] += count[b];
        for (uint32_t index : sorted_)
            sortScratch_[count[(items_[index].sortKey >> shift) & 0xff]++] = index;
        sorted_.swap(sortScratch_);
    }
}

void SpriteBatcher::Build() {
    indices_.clear();
    batches_.clear();
    SortItems();

    indices_.reserve(vertices_.size() / 4 * 6);
    for (uint32_t index : sorted_) {
        const Item& item = items_[index];
        if (batches_.empty() || batches_.back().texture != item.texture ||
            batches_.back().material != item.material)
            batches_.push_back({item.texture, item.material, uint32_t(indices_.size()), 0});
        uint32_t v = item.firstVertex;
        if (!item.strip) {
            for (uint32_t q = v; q < v + item.vertexCount; q += 4)
                indices_.insert(indices_.end(), {q, q + 1, q + 2, q, q + 2, q + 3});
        } else {
            // A strip: pairs (left, right) of cross-sections; each step joins two pairs with two triangles.
            for (uint32_t k = 0; k + 3 < item.vertexCount; k += 2)
                indices_.insert(indices_.end(), {v + k, v + k + 1, v + k + 3, v + k, v + k + 3, v + k + 2});
        }
        batches_.back().indexCount = uint32_t(indices_.size()) - batches_.back().firstIndex;
    }
}

}  // namespace mh
