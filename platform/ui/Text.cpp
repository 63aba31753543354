/*
 * Gathers a label's fields into a TextStyle and lays strings out with it, keeping the latest
 * layout for reuse. Layout takes its string as a parameter rather than reading `text`, so a caller
 * can show other content in this label's style, while PreferredSize measures `text` itself and
 * bypasses the kept layout.
 */
#include "platform/ui/Text.h"

#include <algorithm>

#include "platform/runtime/FieldVisitor.h"

namespace mh {

void Text::Fields(FieldVisitor& v) {
    v("text", text);
    v("font", font);
    v("color", color);
    v("horizontalAlignment", horizontalAlignment);
    v("verticalAlignment", verticalAlignment);
    v("wrap", wrap);
    v("size", size);
    v("lineSpacing", lineSpacing);
    v("fontStyle", fontStyle);
    v("outline", outline);
    v("outlineColor", outlineColor);
    v("worldUnitsPerPixel", worldUnitsPerPixel);
    v("worldSize", worldSize);
    v("sortingLayerName", sortingLayerName);
    v("sortingOrder", sortingOrder);
    if (size < 1) v.ReportError("size", "must be a whole number of at least 1");
    if (worldUnitsPerPixel <= 0) v.ReportError("worldUnitsPerPixel", "must be greater than 0");
}

TextStyle Text::Style() const {
    TextStyle s;
    s.size = std::max(size, 1);
    s.fontStyle = fontStyle;
    s.outline = outline;
    s.horizontal = horizontalAlignment;
    s.vertical = verticalAlignment;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    return s;
}

const TextLayout* Text::Layout(std::string_view content, Rect box) const {
    const Font* f = ResolvedFont();
    if (!f) return nullptr;
    TextStyle style = Style();
    // One layout is kept, so calls that alternate between two strings or boxes redo the work each
    // time. The returned pointer refers to that single slot: a later call with a different key
    // changes what it points to.
    if (f != cachedFont_ || content != cachedText_ || !(box == cachedBox_) || !(style == cachedStyle_)) {
        cached_ = LayoutText(*f, content, box, style);
        cachedFont_ = f;
        cachedText_ = content;
        cachedBox_ = box;
        cachedStyle_ = style;
    }
    return &cached_;
}

Vector2 Text::PreferredSize() const {
    const Font* f = ResolvedFont();
    return f ? MeasureText(*f, text, Style()) : Vector2{};
}

}  // namespace mh
