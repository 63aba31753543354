#pragma once
// The project palette: one character per colour, so that pixel art can be written as text.
//
// File format, one entry per line ('#' starts a comment line):
//   <char> <#RRGGBB or #RRGGBBAA> [name words...]    a colour; the char is any printable, non-blank ASCII
//                                                     character except '.' and '#'
//   ramp <name> <chars>                               a named run of colours, dark to light, so tiles
//                                                     can be recoloured from one ramp to another
// '.' is always fully transparent and cannot be redefined.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace mh::artbake {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

inline constexpr char kTransparent = '.';

class Palette {
public:
    static Palette Load(const std::filesystem::path& file);
    // fileName only labels error lines.
    static Palette Parse(std::string_view text, const std::string& fileName);

    bool Has(char c) const;
    // The colour of a known character ('.' included); transparent black for any other.
    Rgba Colour(char c) const;
    // The characters of a ramp, or nullptr when there is no ramp of that name.
    const std::string* Ramp(const std::string& name) const;
    // Number of colours, not counting '.'.
    int size() const { return count_; }

private:
    std::array<std::optional<Rgba>, 128> colours_{};
    std::map<std::string, std::string> ramps_;
    int count_ = 0;
};

}  // namespace mh::artbake
