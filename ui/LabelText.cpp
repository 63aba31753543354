/*
 * Turns text into something a label can show on one line. ReadableText decodes the bytes one
 * codepoint at a time, swaps control characters and encodes the result again. CutToWidth measures
 * the text with the font's own advances and shortens it if needed. FitLabel runs the two in that
 * order, so the width is measured on the characters that will be shown.
 */
#include "ui/LabelText.h"

#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"

namespace mh {

namespace {

// The leading byte carries the top bits and each following byte six more: U+00E9 gives 0xC0 | 3
// and 0x80 | 0x29, the bytes C3 A9.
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

bool IsControl(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

}  // namespace

std::string ReadableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        uint32_t cp = NextCodepoint(text, pos);
        AppendUtf8(out, IsControl(cp) ? uint32_t('?') : cp);
    }
    return out;
}

std::string CutToWidth(std::string_view text, const Font& font, const TextStyle& style, float width) {
    const int size = style.size < 1 ? 1 : style.size;
    auto advance = [&](uint32_t cp) { return font.Advance(font.GlyphFor(cp), style.fontStyle); };
    // A line's ink ends one spacing short of the pen.
    auto fits = [&](int advances) { return float((advances - font.spacing()) * size) <= width; };

    int full = 0;
    // NextCodepoint moves pos past what it read, which is why the loops here have no step of their
    // own.
    for (size_t pos = 0; pos < text.size();)
        full += advance(NextCodepoint(text, pos));
    if (text.empty() || fits(full)) return std::string(text);

    constexpr std::string_view kEllipsis = "...";
    // With advances of 6, spacing 1, size 2 and width 100, eight glyphs fit: (48 - 1) * 2 = 94. A
    // longer text keeps five, since 30 + 18 for the dots is again 48.
    const int ellipsis = 3 * advance('.');
    size_t keep = 0;  // bytes of the longest start that fits with the ellipsis
    int pen = 0;
    for (size_t pos = 0; pos < text.size();) {
        pen += advance(NextCodepoint(text, pos));
        if (!fits(pen + ellipsis)) break;
        // pos already stands after the codepoint just measured, so the cut cannot split a
        // multi-byte character.
        keep = pos;
    }
    std::string out(text.substr(0, keep));
    // A cut after "Sir " then reads "Sir..." and not "Sir ...".
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    // Where even the dots are too wide they are left off.
    if (!fits(ellipsis)) return out;
    return out + std::string(kEllipsis);
}

std::string FitLabel(std::string_view text, const Text& label) {
    std::string readable = ReadableText(text);
    const Font* font = label.ResolvedFont();
    if (!font) return readable;
    return CutToWidth(readable, *font, label.Style(), FrameOf(label.entity()).local.width);
}

}  // namespace mh
