#pragma once
// A pixel font drawn as text grids (assets/fonts/*.font, see murk.font for the format), loaded into a
// glyph atlas: one RGBA picture holding every glyph in four forms (normal, bold, and the one-pixel
// outline of each), white ink on transparent, tinted by the colour it is drawn in.
//
// Metrics are in font pixels. Each glyph sits on the baseline in a cell ascent + descent rows tall; the pen
// moves on by the glyph's width plus the font's spacing (bold glyphs are one column wider). Lines are
// lineHeight() apart.
//
// The renderer knows the atlas by the texture path TexturePath() ("font:" + the font's asset path):
// FromTexturePath turns such a path back into the font, whose atlasRgba() it uploads once.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"

namespace mh {

enum class FontStyle : uint8_t { Normal, Bold };

inline std::span<const EnumName<FontStyle>> EnumNames(FontStyle*) {
    static const EnumName<FontStyle> names[] = {{FontStyle::Normal, "Normal"}, {FontStyle::Bold, "Bold"}};
    return names;
}

// One form of a glyph in the atlas.
struct GlyphImage {
    Rect texels;  // in the atlas, from its lower-left corner
    // The image's lower-left corner relative to the pen on the baseline, in font pixels.
    int offsetX = 0;
    int offsetY = 0;
};

struct Glyph {
    uint32_t codepoint = 0;
    int width = 0;                       // columns of the normal form
    bool hasInk = false;                 // false for blanks: they move the pen but draw nothing
    std::array<GlyphImage, 4> images{};  // by ImageIndex

    static constexpr size_t ImageIndex(FontStyle style, bool outline) {
        return size_t(style == FontStyle::Bold) * 2 + size_t(outline);
    }
    const GlyphImage& Image(FontStyle style, bool outline) const {
        return images[ImageIndex(style, outline)];
    }
    int Width(FontStyle style) const { return width + (style == FontStyle::Bold && hasInk ? 1 : 0); }
};

class Font {
public:
    static constexpr std::string_view kDefaultPath = "fonts/murk.font";
    static constexpr std::string_view kTexturePrefix = "font:";

    static std::unique_ptr<Font> LoadFromFile(const AssetFile& file);
    // Reads the text form; on failure returns null and says why (with the line) in error.
    static std::unique_ptr<Font> Parse(std::string_view text, std::string_view sourceName,
                                       std::string& error);
    // The game's font (kDefaultPath); null when it cannot be loaded (the loader has said why).
    static const Font* Default();
    // The font whose atlas a texture path names, loading it if needed; null for any other path.
    static const Font* FromTexturePath(std::string_view texturePath);
    std::string TexturePath() const { return std::string(kTexturePrefix) + path_; }

    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int lineGap() const { return lineGap_; }
    int spacing() const { return spacing_; }
    int cellHeight() const { return ascent_ + descent_; }
    int lineHeight() const { return ascent_ + descent_ + lineGap_; }

    // The glyph of a character, or null when the font lacks it.
    const Glyph* Find(uint32_t codepoint) const;
    // The glyph of a character, or the font's stand-in for characters it lacks.
    const Glyph& GlyphFor(uint32_t codepoint) const;
    const std::vector<Glyph>& glyphs() const { return glyphs_; }
    // How far the pen moves after the character.
    int Advance(const Glyph& glyph, FontStyle style) const { return glyph.Width(style) + spacing_; }

    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    // atlasWidth × atlasHeight × 4 bytes, bottom row first.
    const std::vector<uint8_t>& atlasRgba() const { return atlas_; }
    bool WriteAtlasPng(const std::filesystem::path& file, std::string& error) const;

private:
    Font() = default;
    void BuildAtlas(const std::vector<std::vector<std::string>>& grids);

    std::string path_;
    int ascent_ = 7, descent_ = 2, lineGap_ = 2, spacing_ = 1;
    std::vector<Glyph> glyphs_;         // by codepoint
    std::array<int16_t, 128> ascii_{};  // index into glyphs_ + 1; 0 when missing
    size_t missing_ = 0;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    std::vector<uint8_t> atlas_;
};

// Decodes the UTF-8 character at pos and moves pos past it. A malformed or cut-off sequence yields
// U+FFFD and moves one byte, so every string decodes to something.
uint32_t NextCodepoint(std::string_view text, size_t& pos);

}  // namespace mh
