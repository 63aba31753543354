/*
 * Breaks a text into lines and places each glyph as a rectangle inside a box. BreakLines works in
 * font pixels, so LayoutText divides the box width by the size going in and multiplies the metrics
 * by it coming out. The block is placed vertically first, then each line horizontally, then its
 * glyphs along a pen. MeasureText runs the same layout in an empty box and keeps only the size of
 * its bounds.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace mh {

namespace {

// The lead byte holds the top bits and each following byte six more: U+00E9 becomes 0xC3 (0xC0 |
// 3) and 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

struct Breaker {
    const Font& font;
    FontStyle style;

    int Advance(uint32_t cp) const { return font.Advance(font.GlyphFor(cp), style); }
    int Width(uint32_t cp) const { return font.GlyphFor(cp).Width(style); }
    int Advances(std::u32string_view s) const {
        int w = 0;
        for (uint32_t cp : s)
            w += Advance(cp);
        return w;
    }
    // Ink extent of a line, font pixels: the pen's travel less the spacing after the last glyph.
    int LineWidth(std::u32string_view s) const { return s.empty() ? 0 : Advances(s) - font.spacing(); }
};

// Decodes the text and returns its lines, with carriage returns dropped. curAdvance is the pen
// travel of `cur`, and lastSpace the index in `cur` of its latest space; both must be reset or
// recomputed whenever `cur` is replaced.
std::vector<std::u32string> BreakLines(const Breaker& b, std::string_view utf8, bool wrap, float wrapPixels) {
    std::vector<std::u32string> lines;
    std::u32string cur;
    int curAdvance = 0;
    size_t lastSpace = std::u32string::npos;
    auto push = [&](std::u32string line) { lines.push_back(std::move(line)); };
    size_t pos = 0;
    while (pos < utf8.size()) {
        uint32_t cp = NextCodepoint(utf8, pos);
        if (cp == '\r') continue;
        if (cp == '\n') {
            push(std::move(cur));
            cur.clear();
            curAdvance = 0;
            lastSpace = std::u32string::npos;
            continue;
        }
        // The new glyph counts with its ink width, not its advance, so the spacing after it cannot
        // force a break. With glyphs 5 wide advancing 6 and a limit of 20, the third ends at 12 +
        // 5 = 17 and fits, the fourth at 18 + 5 = 23 and does not. A space never starts a break,
        // so trailing spaces may hang over the edge.
        if (wrap && cp != ' ' && !cur.empty() && float(curAdvance + b.Width(cp)) > wrapPixels) {
            if (lastSpace != std::u32string::npos) {
                std::u32string head = cur.substr(0, lastSpace);
                while (!head.empty() && head.back() == ' ')
                    head.pop_back();
                // The space at the break belongs to neither line. What follows it holds no further
                // space, which is why lastSpace is cleared below.
                std::u32string rest = cur.substr(lastSpace + 1);
                push(std::move(head));
                cur = std::move(rest);
                curAdvance = b.Advances(cur);
                lastSpace = std::u32string::npos;
            }
            // A word longer than a whole line breaks where it must.
            if (!cur.empty() && float(curAdvance + b.Width(cp)) > wrapPixels) {
                // An empty `cur` skips this, so a glyph wider than the limit still gets a line to
                // itself instead of producing empty ones.
                push(std::move(cur));
                cur.clear();
                curAdvance = 0;
            }
        }
        if (cp == ' ') lastSpace = cur.size();
        cur += char32_t(cp);
        curAdvance += b.Advance(cp);
    }
    // Pushed even when empty: an empty text gives one line and "a\n" gives two. LayoutText relies
    // on at least one line when it subtracts 1 from the count and when it sets `end`.
    push(std::move(cur));
    return lines;
}

}  // namespace

size_t TextLayout::inkCount() const {
    return size_t(
        std::count_if(glyphs.begin(), glyphs.end(), [](const PlacedGlyph& g) { return !g.outline; }));
}

TextLayout LayoutText(const Font& font, std::string_view utf8, Rect box, const TextStyle& style) {
    const float size = float(std::max(style.size, 1));
    Breaker b{font, style.fontStyle};
    std::vector<std::u32string> lines = BreakLines(b, utf8, style.wrap, box.width / size);

    TextLayout out;
    const float cell = float(font.cellHeight()) * size;
    const float step = float(font.lineHeight() + style.lineSpacing) * size;
    // Line spacing counts between lines only. Three lines with a step of 24 and a cell of 20 make
    // 2 * 24 + 20 = 68.
    const float blockHeight = float(lines.size() - 1) * step + cell;
    out.cellHeight = cell;
    float top = box.yMax();
    // `top` is the upper edge of the first line. A block of 68 in a box from 0 to 100 starts at
    // 100 - 16 = 84; a block taller than the box gets a negative offset and sticks out on both
    // sides.
    if (style.vertical == VerticalAlignment::Middle)
        top = box.yMax() - std::floor((box.height - blockHeight) / 2);
    else if (style.vertical == VerticalAlignment::Bottom)
        top = box.y + blockHeight;

    std::vector<PlacedGlyph> ink;
    float left = box.x, right = box.x;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u32string& line = lines[i];
        TextLine info;
        info.width = float(b.LineWidth(line)) * size;
        info.x = box.x;
        if (style.horizontal == HorizontalAlignment::Center)
            info.x = box.x + std::floor((box.width - info.width) / 2);
        else if (style.horizontal == HorizontalAlignment::Right)
            info.x = box.xMax() - info.width;
        // Continuing that example, the first cell's bottom is 84 - 20 = 64 and the third's 64 - 48
        // = 16, which is also the block's bottom, 84 - 68.
        float cellBottom = top - cell - float(i) * step;
        info.baseline = cellBottom + float(font.descent()) * size;
        // The pen counts unscaled font pixels; the size is applied where a position is taken from
        // it.
        float pen = 0;
        for (uint32_t cp : line) {
            AppendUtf8(info.text, cp);
            const Glyph& g = font.GlyphFor(cp);
            if (g.hasInk) {
                // Outlines go straight into the result while ink waits in its own list, appended
                // after the last line to give the promised drawing order.
                for (bool outline : {true, false}) {
                    if (outline && !style.outline) continue;
                    const GlyphImage& image = g.Image(style.fontStyle, outline);
                    PlacedGlyph placed;
                    placed.rect = {info.x + (pen + float(image.offsetX)) * size,
                                   info.baseline + float(image.offsetY) * size, image.texels.width * size,
                                   image.texels.height * size};
                    placed.texels = image.texels;
                    placed.codepoint = cp;
                    placed.outline = outline;
                    placed.line = int(i);
                    (outline ? out.glyphs : ink).push_back(placed);
                }
            }
            pen += float(font.Advance(g, style.fontStyle));
        }
        if (i + 1 == lines.size()) out.end = {info.x + pen * size, cellBottom};
        // The first line sets both edges outright, since a centred or right-aligned line need not
        // touch box.x.
        if (i == 0 || info.x < left) left = info.x;
        if (i == 0 || info.x + info.width > right) right = info.x + info.width;
        out.lines.push_back(std::move(info));
    }
    out.glyphs.insert(out.glyphs.end(), ink.begin(), ink.end());
    out.bounds = {left, top - blockHeight, right - left, blockHeight};
    return out;
}

Vector2 MeasureText(const Font& font, std::string_view utf8, const TextStyle& style) {
    TextStyle unwrapped = style;
    // The box passed below has no width, so wrapping would leave no room for a second glyph on a
    // line.
    unwrapped.wrap = false;
    TextLayout layout = LayoutText(font, utf8, {}, unwrapped);
    return {layout.bounds.width, layout.bounds.height};
}

}  // namespace mh
