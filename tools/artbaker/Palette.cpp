/*
 * Turns palette text into a table of colours indexed by character code and a map of named ramps.
 * Parse goes through the lines once and stops at the first bad one with a BakeError that carries
 * its number. Has, which Colour and the ramp check rely on, also guards the table's bounds.
 */
#include "tools/artbaker/Palette.h"

#include "tools/artbaker/BakeError.h"
#include "tools/artbaker/TextFile.h"

namespace mh::artbake {
namespace {

// Gives -1 for anything that is not a hex digit, which ParseColour turns into "no colour".
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Rgba> ParseColour(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    uint8_t channels[4] = {0, 0, 0, 255};
    // Each step reads the two digits after position i into channel i / 2. In "#1a2b3c" the first
    // step gives 1 * 16 + 10 = 26 for red. With seven characters the loop ends after blue and
    // alpha keeps its 255.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = HexDigit(text[i + 1]);
        int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return Rgba{channels[0], channels[1], channels[2], channels[3]};
}

// Bytes outside ASCII fail whether char is signed or not: they are either negative or above 126.
bool IsPaletteChar(char c) {
    return c > ' ' && c < 127 && c != kTransparent && c != '#';
}

}  // namespace

Palette Palette::Load(const std::filesystem::path& file) {
    return Parse(ReadTextFile(file), file.string());
}

Palette Palette::Parse(std::string_view text, const std::string& fileName) {
    Palette palette;
    // '.' gets a slot so that Has and Colour know it, but it is not counted.
    palette.colours_[static_cast<unsigned char>(kTransparent)] = Rgba{0, 0, 0, 0};
    std::vector<std::string> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        if (IsBlankOrComment(lines[i])) continue;
        std::vector<std::string> words = SplitWords(lines[i]);
        if (words[0] == "ramp") {
            if (words.size() != 3) throw BakeError(fileName, lineNo, "expected 'ramp <name> <chars>'");
            for (char c : words[2]) {
                // Ramp characters are looked up at once, so a ramp must stand below its colours.
                // '.' needs its own test because Has accepts it.
                if (!palette.Has(c) || c == kTransparent) {
                    throw BakeError(fileName, lineNo,
                                    std::string("ramp '") + words[1] + "' uses '" + c +
                                        "', which is not a colour defined above it");
                }
            }
            // emplace leaves an existing ramp alone and returns false in second.
            if (!palette.ramps_.emplace(words[1], words[2]).second) {
                throw BakeError(fileName, lineNo, "ramp '" + words[1] + "' is defined twice");
            }
            continue;
        }
        if (words[0].size() != 1) {
            throw BakeError(
                fileName, lineNo,
                "expected '<char> #RRGGBB [name]' with a single character, got '" + Quote(words[0]) + "'");
        }
        const char c = words[0][0];
        if (c == kTransparent)
            throw BakeError(fileName, lineNo, "'.' is always transparent and cannot be redefined");
        if (!IsPaletteChar(c)) {
            throw BakeError(fileName, lineNo, std::string("'") + c + "' cannot be a palette character");
        }
        if (words.size() < 2) throw BakeError(fileName, lineNo, std::string("'") + c + "' has no colour");
        // Words after the colour are a free name and are not kept.
        std::optional<Rgba> colour = ParseColour(words[1]);
        if (!colour) {
            throw BakeError(fileName, lineNo,
                            "bad colour '" + Quote(words[1]) + "', expected #RRGGBB or #RRGGBBAA");
        }
        auto& slot = palette.colours_[static_cast<unsigned char>(c)];
        if (slot) throw BakeError(fileName, lineNo, std::string("'") + c + "' is defined twice");
        slot = colour;
        ++palette.count_;
    }
    return palette;
}

// The cast turns a negative char into an index of 128 or more, which the size test then rejects.
bool Palette::Has(char c) const {
    auto index = static_cast<unsigned char>(c);
    return index < colours_.size() && colours_[index].has_value();
}

Rgba Palette::Colour(char c) const {
    return Has(c) ? *colours_[static_cast<unsigned char>(c)] : Rgba{};
}

// The pointer leads into the palette's own map, so it must not outlive the palette.
const std::string* Palette::Ramp(const std::string& name) const {
    auto it = ramps_.find(name);
    return it == ramps_.end() ? nullptr : &it->second;
}

}  // namespace mh::artbake
