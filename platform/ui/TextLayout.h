#pragma once
// Where every glyph of a text goes: explicit line breaks ("\n"), word wrap inside a width, alignment of each
// line (left, centre, right) and of the block (top, middle, bottom) inside a box, at a whole-number size.
//
// Layout units are whatever the box is measured in (canvas units for interface text, font pixels for world
// text); one font pixel is `size` layout units. Pen positions and alignment offsets are whole layout units,
// so text on whole-unit boxes lands on whole pixels and stays crisp. y grows upward.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Math.h"
#include "platform/ui/Font.h"

namespace mh {

enum class HorizontalAlignment : uint8_t { Left, Center, Right };
enum class VerticalAlignment : uint8_t { Top, Middle, Bottom };

inline std::span<const EnumName<HorizontalAlignment>> EnumNames(HorizontalAlignment*) {
    static const EnumName<HorizontalAlignment> names[] = {{HorizontalAlignment::Left, "Left"},
                                                          {HorizontalAlignment::Center, "Center"},
                                                          {HorizontalAlignment::Right, "Right"}};
    return names;
}
inline std::span<const EnumName<VerticalAlignment>> EnumNames(VerticalAlignment*) {
    static const EnumName<VerticalAlignment> names[] = {{VerticalAlignment::Top, "Top"},
                                                        {VerticalAlignment::Middle, "Middle"},
                                                        {VerticalAlignment::Bottom, "Bottom"}};
    return names;
}

struct TextStyle {
    int size = 1;  // layout units per font pixel; below 1 counts as 1
    FontStyle fontStyle = FontStyle::Normal;
    bool outline = false;  // a one-pixel outline drawn behind every glyph
    HorizontalAlignment horizontal = HorizontalAlignment::Left;
    VerticalAlignment vertical = VerticalAlignment::Top;
    bool wrap = false;    // break lines at spaces (or inside a word too long for a line) to fit the width
    int lineSpacing = 0;  // font pixels added to the font's line height
    bool operator==(const TextStyle&) const = default;
};

struct PlacedGlyph {
    Rect rect;    // layout units
    Rect texels;  // in the font's atlas
    uint32_t codepoint = 0;
    bool outline = false;
    int line = 0;
};

struct TextLine {
    std::string text;  // the line's characters, without the break
    float x = 0;       // left edge of the line, layout units
    float width = 0;   // from the first glyph's left edge to the last glyph's right edge
    float baseline = 0;
};

struct TextLayout {
    // In drawing order: every outline image first (so no outline covers a neighbour's ink), then the ink.
    // Blanks draw nothing.
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    Rect bounds;  // the block of lines: widest line × (ascent + descent of the first to the last line)
    Vector2 end;  // the lower-left corner of the cell after the last character (where a caret goes)
    float cellHeight = 0;  // height of one line's cell, layout units
    size_t inkCount() const;
};

TextLayout LayoutText(const Font& font, std::string_view utf8, Rect box, const TextStyle& style);
// The size the text takes without wrapping (widest line, block height), layout units.
Vector2 MeasureText(const Font& font, std::string_view utf8, const TextStyle& style);

}  // namespace mh
