#include "platform/ui/Font.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/render/PngFile.h"
#include "platform/runtime/Log.h"

namespace mh {

// Needs pos < text.size(). It moves pos by at least one byte even on malformed input, so a loop
// over the text ends. A bad sequence costs a single byte and gives U+FFFD, and decoding resumes at
// the next byte, so a valid character after a broken lead is kept.
uint32_t NextCodepoint(std::string_view text, size_t& pos) {
    constexpr uint32_t kReplacement = 0xFFFD;
    auto byte = [&](size_t i) { return uint8_t(text[i]); };
    uint8_t lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // The number of bytes after the lead. Continuation bytes (0x80 to 0xBF), 0xC0 and 0xC1
    // (overlong only) and leads from 0xF5 up (beyond U+10FFFF) cannot start a character and give
    // -1.
    int extra = lead >= 0xF0 && lead < 0xF5   ? 3
                : lead >= 0xE0 && lead < 0xF0 ? 2
                : lead >= 0xC2 && lead < 0xE0 ? 1
                                              : -1;
    // pos + extra is the index of the last byte of the sequence, so a sequence cut off by the end
    // of the text stops here, before it is read.
    if (extra < 0 || pos + size_t(extra) >= text.size()) {
        ++pos;
        return kReplacement;
    }
    // The mask keeps the lead's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. For E2 82 AC it
    // leaves 2, then the loop makes 0x82 and finally 0x20AC.
    uint32_t cp = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        uint8_t b = byte(pos + size_t(i));
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += size_t(extra) + 1;
    return cp;
}

namespace {

// Dropping '\r' as well lets files with Windows line ends parse the same way.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool IsRow(std::string_view s) {
    return !s.empty() && s.find_first_not_of("#.") == std::string_view::npos;
}

// "space" or exactly one character.
bool ParseCharacter(std::string_view token, uint32_t& cp) {
    // A blank has to be spelled out, since trimming would remove it from the end of the line.
    if (token == "space") {
        cp = ' ';
        return true;
    }
    if (token.empty()) return false;
    size_t pos = 0;
    cp = NextCodepoint(token, pos);
    // Leftover bytes mean more than one character. U+FFFD is refused because it cannot be told
    // apart from a decoding failure.
    return pos == token.size() && cp != 0xFFFD;
}

}  // namespace

// Returns null with error set to "source:line: reason" at the first problem. Checks that depend on
// the whole text wait until after the loop, so settings may stand before or after the glyphs.
std::unique_ptr<Font> Font::Parse(std::string_view text, std::string_view sourceName, std::string& error) {
    std::unique_ptr<Font> font(new Font());
    struct Pending {
        uint32_t cp;
        int line;
        std::vector<std::string> rows;
    };
    std::vector<Pending> pending;
    std::map<uint32_t, int> seen;  // codepoint → line of its glyph
    uint32_t missing = '?';
    int missingLine = 0;
    bool inGlyph = false;
    auto fail = [&](int line, const std::string& why) {
        error = std::string(sourceName) + ":" + std::to_string(line) + ": " + why;
        return nullptr;
    };

    int lineNo = 0;
    size_t start = 0;
    // With <=, an empty text still passes through once, and the last line is handled whether or
    // not a newline ends it.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++lineNo;
        // A blank line ends the glyph, so a row after it is an error; a comment line between rows
        // does not end it.
        if (line.empty()) {
            inGlyph = false;
            continue;
        }
        if (line.starts_with("//")) continue;
        if (inGlyph && IsRow(line)) {
            Pending& g = pending.back();
            if (!g.rows.empty() && line.size() != g.rows.front().size())
                return fail(lineNo, "row is " + std::to_string(line.size()) +
                                        " wide, the glyph's first row " +
                                        std::to_string(g.rows.front().size()));
            g.rows.emplace_back(line);
            continue;
        }
        size_t space = line.find(' ');
        std::string_view key = line.substr(0, space);
        std::string_view value = space == std::string_view::npos ? "" : Trim(line.substr(space + 1));
        if (key == "glyph") {
            uint32_t cp = 0;
            if (!ParseCharacter(value, cp)) return fail(lineNo, "glyph needs one character or \"space\"");
            if (auto it = seen.find(cp); it != seen.end())
                return fail(lineNo, "the glyph \"" + std::string(value) + "\" is already drawn on line " +
                                        std::to_string(it->second));
            seen[cp] = lineNo;
            pending.push_back({cp, lineNo, {}});
            inGlyph = true;
        } else if (key == "missing") {
            if (!ParseCharacter(value, missing)) return fail(lineNo, "missing needs one character");
            missingLine = lineNo;
        } else if (key == "ascent" || key == "descent" || key == "lineGap" || key == "spacing") {
            int v = -1;
            // The whole value must be consumed: "12px" stops at the p and is refused, as is an
            // empty value.
            auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
            if (ec != std::errc() || ptr != value.data() + value.size() || v < 0 || v > 64)
                return fail(lineNo, std::string(key) + " needs a whole number from 0 to 64");
            if (key == "ascent") font->ascent_ = v;
            if (key == "descent") font->descent_ = v;
            if (key == "lineGap") font->lineGap_ = v;
            if (key == "spacing") font->spacing_ = v;
        } else {
            return fail(lineNo, "expected a glyph, a row of '#' and '.', or a setting; found \"" +
                                    std::string(line) + "\"");
        }
    }
    if (font->ascent_ < 1) return fail(lineNo, "ascent must be at least 1");
    for (const Pending& g : pending) {
        if (g.rows.empty()) return fail(g.line, "the glyph has no rows");
        if (int(g.rows.size()) > font->cellHeight())
            return fail(g.line, "the glyph has " + std::to_string(g.rows.size()) +
                                    " rows, more than ascent + descent (" +
                                    std::to_string(font->cellHeight()) + ")");
    }
    if (!seen.contains(missing))
        return fail(missingLine ? missingLine : lineNo, "the stand-in for missing characters is not drawn");

    // Find searches glyphs_ by bisection, so it must be in codepoint order. The grids are filled
    // in the same loop, which keeps grids[i] the drawing of glyphs_[i].
    std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) { return a.cp < b.cp; });
    std::vector<std::vector<std::string>> grids;
    for (Pending& g : pending) {
        Glyph glyph;
        glyph.codepoint = g.cp;
        glyph.width = int(g.rows.front().size());
        glyph.hasInk = std::any_of(g.rows.begin(), g.rows.end(),
                                   [](const std::string& r) { return r.find('#') != std::string::npos; });
        font->glyphs_.push_back(glyph);
        grids.push_back(std::move(g.rows));
    }
    for (size_t i = 0; i < font->glyphs_.size(); ++i) {
        uint32_t cp = font->glyphs_[i].codepoint;
        // Stored plus one, so that 0 can mean "not drawn"; Find subtracts it again.
        if (cp < 128) font->ascii_[cp] = int16_t(i + 1);
        if (cp == missing) font->missing_ = i;
    }
    font->BuildAtlas(grids);
    return font;
}

namespace {

// A glyph form as a mask, top row first.
struct Mask {
    int width = 0, height = 0;
    std::vector<uint8_t> ink;
    // Anything outside the mask counts as empty, which lets the bold and outline passes sample
    // past the edges.
    bool At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && ink[size_t(y * width + x)];
    }
};

// Rows fill the cell from the top and missing ones stay empty at the bottom. With ascent 7 and
// descent 2, a glyph of 7 rows therefore stands on the baseline. There must be no more rows than
// height, which Parse has checked.
Mask FromRows(const std::vector<std::string>& rows, int height) {
    Mask m{int(rows.front().size()), height, {}};
    m.ink.assign(size_t(m.width * m.height), 0);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            m.ink[y * size_t(m.width) + x] = rows[y][x] == '#';
    return m;
}

// Bold: every ink pixel also inks its right neighbour, one column wider.
Mask Embolden(const Mask& m) {
    Mask b{m.width + 1, m.height, {}};
    b.ink.assign(size_t(b.width * b.height), 0);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            b.ink[size_t(y * b.width + x)] = m.At(x, y) || m.At(x - 1, y);
    return b;
}

// Outline: the ink grown by one pixel in all eight directions, one pixel larger on every side.
Mask Outline(const Mask& m) {
    Mask o{m.width + 2, m.height + 2, {}};
    o.ink.assign(size_t(o.width * o.height), 0);
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            bool any = false;
            // The outline mask starts one pixel up and left of the source, so its (0, 0) looks
            // around the source's (-1, -1).
            for (int dy = -1; dy <= 1 && !any; ++dy)
                for (int dx = -1; dx <= 1 && !any; ++dx)
                    any = m.At(x - 1 + dx, y - 1 + dy);
            o.ink[size_t(y * o.width + x)] = any;
        }
    return o;
}

}  // namespace

void Font::BuildAtlas(const std::vector<std::vector<std::string>>& grids) {
    // Shelves from the bottom up with a pixel of air around every image, so that no neighbour bleeds in
    // even when a quad lands between texels.
    constexpr int kWidth = 256;
    constexpr int kPad = 1;
    struct Placed {
        Mask mask;
        size_t glyph, image;
        int x = 0, y = 0;
    };
    std::vector<Placed> placed;
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        if (!glyphs_[i].hasInk) continue;
        Mask normal = FromRows(grids[i], cellHeight());
        Mask bold = Embolden(normal);
        // The outlines come first because they read the plain and bold masks, which the last two
        // entries move away.
        placed.push_back({Outline(normal), i, Glyph::ImageIndex(FontStyle::Normal, true)});
        placed.push_back({Outline(bold), i, Glyph::ImageIndex(FontStyle::Bold, true)});
        placed.push_back({std::move(normal), i, Glyph::ImageIndex(FontStyle::Normal, false)});
        placed.push_back({std::move(bold), i, Glyph::ImageIndex(FontStyle::Bold, false)});
    }
    int x = kPad, y = kPad, shelf = 0;
    for (Placed& p : placed) {
        // The image and the pad to its right must fit: at x = 250 a width of 5 ends exactly at 256
        // and stays, while a width of 6 starts a new shelf.
        if (x + p.mask.width + kPad > kWidth) {
            x = kPad;
            y += shelf + kPad;
            shelf = 0;
        }
        p.x = x;
        p.y = y;
        x += p.mask.width + kPad;
        shelf = std::max(shelf, p.mask.height);
    }
    atlasWidth_ = kWidth;
    // A font without any ink still gets a small empty atlas, 2 pixels high.
    atlasHeight_ = y + shelf + kPad;
    atlas_.assign(size_t(atlasWidth_ * atlasHeight_) * 4, 0);
    for (const Placed& p : placed) {
        for (int row = 0; row < p.mask.height; ++row)
            for (int col = 0; col < p.mask.width; ++col) {
                if (!p.mask.At(col, row)) continue;
                // Masks run top row first, so the rows are flipped: in a mask 9 high, row 0 lands
                // at p.y + 8.
                int tx = p.x + col,
                    ty = p.y + (p.mask.height - 1 - row);  // the atlas keeps its bottom row first
                std::fill_n(atlas_.begin() + std::ptrdiff_t(size_t(ty * atlasWidth_ + tx) * 4), 4,
                            uint8_t(255));
            }
        // Relies on Glyph::ImageIndex giving outlined images odd numbers.
        bool outline = p.image % 2 == 1;
        GlyphImage& image = glyphs_[p.glyph].images[p.image];
        image.texels = {float(p.x), float(p.y), float(p.mask.width), float(p.mask.height)};
        image.offsetX = outline ? -1 : 0;
        // The image's bottom edge relative to the baseline: with descent 2, -2 for a plain image
        // and -3 for an outlined one, whose extra pixel of border also shifts it left by one. Bold
        // grows only to the right and needs no shift.
        image.offsetY = -descent_ - (outline ? 1 : 0);
    }
}

// Both an unreadable file and a parse error are logged and give null. The path is set here because
// Parse only uses the name for its messages.
std::unique_ptr<Font> Font::LoadFromFile(const AssetFile& file) {
    std::ifstream in(file.fullPath, std::ios::binary);
    if (!in) {
        Log::Error(file.path + ": cannot be read");
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    std::unique_ptr<Font> font = Parse(text.str(), file.path, error);
    if (!font) {
        Log::Error(error);
        return nullptr;
    }
    font->path_ = file.path;
    return font;
}

const Font* Font::Default() {
    return Assets::Load<Font>(kDefaultPath);
}

// Null for a path without the font prefix, so a caller can tell a font's atlas from an ordinary
// texture; the rest of the path names the font asset.
const Font* Font::FromTexturePath(std::string_view texturePath) {
    if (!texturePath.starts_with(kTexturePrefix)) return nullptr;
    return Assets::Load<Font>(texturePath.substr(kTexturePrefix.size()));
}

// Null when the font does not draw the character. ASCII is a direct table lookup, the rest a
// binary search.
const Glyph* Font::Find(uint32_t cp) const {
    if (cp < 128) return ascii_[cp] ? &glyphs_[size_t(ascii_[cp] - 1)] : nullptr;
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), cp,
                               [](const Glyph& g, uint32_t c) { return g.codepoint < c; });
    return it != glyphs_.end() && it->codepoint == cp ? &*it : nullptr;
}

const Glyph& Font::GlyphFor(uint32_t cp) const {
    const Glyph* g = Find(cp);
    return g ? *g : glyphs_[missing_];
}

// The rows are passed as bottom first, matching the atlas, so that the picture comes out upright.
bool Font::WriteAtlasPng(const std::filesystem::path& file, std::string& error) const {
    return WritePngFile(file, atlasWidth_, atlasHeight_, 4, atlas_.data(), PngRows::BottomFirst, error);
}

}  // namespace mh
