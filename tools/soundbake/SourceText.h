#pragma once
// Reading the baker's text sources: lines split into words, comments (from a '#' that starts a word to the
// end of the line; a '#' inside a word is a sharp) and blank lines dropped, each line keeping its number for
// error messages. Also the number and duration words the formats share.

#include <cstdint>
#include <string>
#include <vector>

namespace mh::soundbake {

struct SourceLine {
    int number = 0;
    std::vector<std::string> words;
};

// The whole file; throws SoundError(path, 0, "cannot open file") when it cannot be read.
std::string ReadSourceFile(const std::string& path);

std::vector<SourceLine> SplitLines(const std::string& text);

// A section header "[KIND NAME]": false when the line is not one, SoundError when it is malformed.
bool ParseSectionHeader(const SourceLine& line, const std::string& file, std::string& kind,
                        std::string& name);

// A decimal number ("0.25", "-3", "1e-3"); throws SoundError naming the file and line otherwise.
double ParseNumber(const std::string& word, const std::string& file, int line);
// As ParseNumber, and also inside [min, max]; what names the value in the message.
double ParseNumberIn(const std::string& word, double min, double max, const std::string& what,
                     const std::string& file, int line);
int ParseIntegerIn(const std::string& word, int min, int max, const std::string& what,
                   const std::string& file, int line);

// An exact count of beats. Durations are kept as fractions so that triplets add up to whole bars and a
// bar line can be checked without rounding.
struct Beats {
    int64_t num = 0;
    int64_t den = 1;

    Beats() = default;
    Beats(int64_t n, int64_t d = 1);

    double Value() const { return double(num) / double(den); }
    Beats operator+(const Beats& o) const;
    Beats operator-(const Beats& o) const;
    Beats operator*(const Beats& o) const;
    bool operator==(const Beats& o) const { return num == o.num && den == o.den; }
    bool operator<(const Beats& o) const;
    bool operator<=(const Beats& o) const { return !(o < *this); }
    // True when this is a whole multiple of step (step > 0).
    bool IsMultipleOf(const Beats& step) const;
    std::string ToString() const;
};

// A duration word of the score: a letter (w h q e s t: 4, 2, 1, 1/2, 1/4, 1/8 beats) with optional dots,
// or a count of beats ("3", "1.5", "1/3"). Returns false when the word is none of these.
bool ParseDuration(const std::string& word, Beats& out);

}  // namespace mh::soundbake
