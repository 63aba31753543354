#pragma once
// Text from outside the game (names typed by players, files written by other programs) made fit to show
// in a label: control characters become '?', so a name cannot break a row into lines or hide its end,
// and a text wider than its label is cut, ending in "...". The stored text stays as it was.

#include <string>
#include <string_view>

namespace mh {

class Text;
class Font;
struct TextStyle;

// Every control character (U+0000 … U+001F, U+007F, U+0080 … U+009F) replaced by '?'; bytes that are not
// UTF-8 become U+FFFD.
std::string ReadableText(std::string_view text);
// The text, or its longest start followed by "..." that fits in width layout units at the style.
std::string CutToWidth(std::string_view text, const Font& font, const TextStyle& style, float width);
// Both, for a label inside a canvas: readable, and cut to the label's own width.
std::string FitLabel(std::string_view text, const Text& label);

}  // namespace mh
