/*
 * Flattens the root canvases into a list of clipped quads, and sends text outside canvases to the
 * sprite batcher instead. Build walks each canvas's parts in the tree's order, which becomes the
 * order of the quads; Builder makes one quad for an image, one per placed glyph for a label, and
 * one for a visible caret. AddWorldText shares Text::Layout with that path but turns the result
 * into world-space corners with a sort key.
 */
#include "platform/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/render/SpriteBatcher.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UiTree.h"

namespace mh {

// Cuts the quad to the clip and its texture area in proportion; false means nothing is left to
// draw. A quad from x = 0 to 10 cut at 5, with uv.x 20 and width 8, keeps 24 to 28. A negative uv
// width works the same way, so mirrored images clip correctly.
bool ClipQuad(UiQuad& q, Rect clip) {
    const Rect r = q.rect;
    // Written as "not greater than" so that NaN sizes are refused too; the divisions below need a
    // size above zero.
    if (!(r.width > 0) || !(r.height > 0)) return false;
    float x0 = std::max(r.x, clip.x), x1 = std::min(r.xMax(), clip.xMax());
    float y0 = std::max(r.y, clip.y), y1 = std::min(r.yMax(), clip.yMax());
    if (x1 <= x0 || y1 <= y0) return false;
    if (x0 == r.x && x1 == r.xMax() && y0 == r.y && y1 == r.yMax()) return true;
    float u0 = q.uv.x + (x0 - r.x) / r.width * q.uv.width, u1 = q.uv.x + (x1 - r.x) / r.width * q.uv.width;
    float v0 = q.uv.y + (y0 - r.y) / r.height * q.uv.height,
          v1 = q.uv.y + (y1 - r.y) / r.height * q.uv.height;
    q.rect = {x0, y0, x1 - x0, y1 - y0};
    q.uv = {u0, v0, u1 - u0, v1 - v0};
    return true;
}

UiDrawList::UiDrawList() : texturePaths_{""} {}

// A key is the path's index in the list, added on first use. Build clears the quads but not the
// paths, so a key keeps its meaning from one Build to the next.
uint32_t UiDrawList::TextureKey(std::string_view path) {
    for (size_t i = 0; i < texturePaths_.size(); ++i)
        if (texturePaths_[i] == path) return uint32_t(i);
    texturePaths_.emplace_back(path);
    return uint32_t(texturePaths_.size() - 1);
}

namespace {

Color WithAlpha(Color c, float alpha) {
    return {c.r, c.g, c.b, c.a * alpha};
}

struct Builder {
    UiDrawList& list;
    std::vector<UiQuad>& out;

    void Push(UiQuad q, Rect clip) {
        // Fully transparent quads are dropped, as are those wholly outside the clip.
        if (!(q.color.a > 0)) return;
        q.clip = clip;
        if (ClipQuad(q, clip)) out.push_back(q);
    }

    void AddImage(const UiNode& node, const Image& image) {
        UiQuad q;
        q.rect = node.screen;
        q.color = WithAlpha(image.drawColor(), node.alpha);
        q.kind = UiQuadKind::Image;
        q.source = &image;
        if (image.sprite) {
            q.texture = list.TextureKey(image.sprite->texture);
            q.uv = image.sprite->rect;
        }
        // Mirroring is done in the texture area: it starts at the far edge and runs backward, so x
        // 16 with width 8 becomes x 24 with width -8.
        if (node.frame.scale.x < 0) q.uv = {q.uv.xMax(), q.uv.y, -q.uv.width, q.uv.height};
        if (node.frame.scale.y < 0) q.uv = {q.uv.x, q.uv.yMax(), q.uv.width, -q.uv.height};
        Push(q, node.clip);
    }

    void AddText(const UiNode& node, const Text& text, const TextInput* field) {
        const Font* font = text.ResolvedFont();
        if (!font) return;
        // A field's label is laid out from the field's own string, so the drawing does not wait
        // for the label's copy to be refreshed.
        const std::string& content = field ? field->text : text.text;
        const TextLayout* layout = text.Layout(content, node.frame.local);
        if (!layout) return;
        // One shift for the whole label onto whole pixels, so every glyph keeps its shape.
        Vector2 corner = node.frame.ToScreen(Vector2{node.frame.local.x, node.frame.local.y});
        // A corner at (10.3, 5.6) gives a shift of (-0.3, +0.4). The caret goes through `place` as
        // well and so stays aligned with the glyphs.
        Vector2 snap{std::round(corner.x) - corner.x, std::round(corner.y) - corner.y};
        auto place = [&](Rect local) {
            Rect r = node.frame.ToScreen(local);
            r.x += snap.x;
            r.y += snap.y;
            return r;
        };
        uint32_t atlas = list.TextureKey(font->TexturePath());
        for (const PlacedGlyph& g : layout->glyphs) {
            UiQuad q;
            q.rect = place(g.rect);
            q.texture = atlas;
            q.uv = g.texels;
            q.color = WithAlpha(g.outline ? text.outlineColor : text.color, node.alpha);
            q.kind = g.outline ? UiQuadKind::Outline : UiQuadKind::Glyph;
            q.source = &text;
            Push(q, node.clip);
        }
        if (field && field->caretVisible()) {
            UiQuad q;
            // One font pixel wide and one line high. An empty text still has a line, so the caret
            // has a place there too.
            q.rect = place({layout->end.x, layout->end.y, float(text.Style().size), layout->cellHeight});
            q.color = WithAlpha(text.color, node.alpha);
            q.kind = UiQuadKind::Caret;
            q.source = field;
            Push(q, node.clip);
        }
    }
};

}  // namespace

void UiDrawList::Build(const World& world) {
    quads_.clear();
    Builder builder{*this, quads_};
    for (const Canvas* canvas : Canvas::RootCanvases(world)) {
        // Holding the shared pointer keeps the tree alive for the whole pass, as the nodes and
        // parts below are used by reference.
        std::shared_ptr<const UiTree> kept = canvas->Tree();
        const UiTree& tree = *kept;
        // Finds the field behind a label. Inactive fields are left out, so their labels draw their
        // own text; if two fields name one label, the later one wins.
        std::map<const Text*, const TextInput*> fields;
        for (const TextInput* field : tree.fields)
            if (field->isActiveAndEnabled() && field->textComponent) fields[field->textComponent] = field;
        for (const UiPart& part : tree.parts) {
            if (!part.component->isActiveAndEnabled()) continue;
            const UiNode& node = tree.nodes[part.node];
            if (part.image) {
                builder.AddImage(node, *part.image);
            } else {
                auto it = fields.find(part.text);
                builder.AddText(node, *part.text, it == fields.end() ? nullptr : it->second);
            }
        }
    }
}

void AddWorldText(SpriteBatcher& batcher, const World& world) {
    for (const Text* text : world.FindObjectsOfType<Text>()) {
        if (CanvasOf(text->entity())) continue;
        const Font* font = text->ResolvedFont();
        float unit = text->worldUnitsPerPixel;
        if (!font || !(unit > 0)) continue;
        // The box is measured in font pixels; the label's own size then scales them.
        Vector2 box = text->worldSize / unit;
        // Centred on the entity's origin: a worldSize of 2 at 1/16 unit per pixel is 32 pixels,
        // from -16 to 16. With a label size of 2, wrapping then has 32 / 2 = 16 font pixels per
        // line.
        const TextLayout* layout = text->Layout(text->text, {-box.x / 2, -box.y / 2, box.x, box.y});
        if (!layout) continue;
        uint32_t atlas = batcher.TextureKey(font->TexturePath());
        SortKey key = batcher.KeyFor(text->sortingLayerName, text->sortingOrder);
        const Transform& t = text->transform();
        for (const PlacedGlyph& g : layout->glyphs) {
            QuadDraw q;
            q.texture = atlas;
            q.key = key;
            q.texels = g.texels;
            q.color = g.outline ? text->outlineColor : text->color;
            const Rect& r = g.rect;
            const Vector2 corners[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
            // Each corner is scaled to world units and transformed by itself, because a rotated
            // label's glyphs are no longer upright rectangles.
            for (int i = 0; i < 4; ++i)
                q.corners[i] = t.TransformPoint(Vector3(corners[i].x * unit, corners[i].y * unit, 0)).xy();
            batcher.AddQuad(q);
        }
    }
}

}  // namespace mh
