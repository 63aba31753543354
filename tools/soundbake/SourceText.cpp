/*
 * Turns source text into lines of words and single words into checked values. A file is read whole
 * by ReadSourceFile and cut up by SplitLines; the other parsers then work on those lines and
 * words. The number parsers and the header parser throw a SoundError with the file and line, while
 * ParseDuration returns false and leaves the message to its caller. Beats does the exact fraction
 * arithmetic that ParseDuration builds its results with.
 */
#include "tools/soundbake/SourceText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>

#include "tools/soundbake/SoundError.h"

namespace mh::soundbake {

std::string ReadSourceFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SoundError(path, 0, "cannot open file");
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail bit on text, not on in, so it comes back as an empty string and
    // not as an error.
    if (in.bad()) throw SoundError(path, 0, "cannot read file");
    return text.str();
}

std::vector<SourceLine> SplitLines(const std::string& text) {
    std::vector<SourceLine> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before comments and blank lines are dropped, so numbers match the file as an
        // editor shows it.
        ++number;
        // A comment starts with a '#' that begins a word; inside a word it is a sharp (C#4).
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
                raw.erase(i);
                break;
            }
        }
        SourceLine line{number, {}};
        std::istringstream words(raw);
        for (std::string w; words >> w;)
            line.words.push_back(w);
        // Every line kept has at least one word, which lets ParseSectionHeader read words[0]
        // unchecked. "C#4 # lead" keeps just "C#4".
        if (!line.words.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

bool ParseSectionHeader(const SourceLine& line, const std::string& file, std::string& kind,
                        std::string& name) {
    const std::string& first = line.words[0];
    if (first.empty() || first[0] != '[') return false;
    std::string joined;
    for (const std::string& w : line.words)
        joined += (joined.empty() ? "" : " ") + w;
    // The header must split into exactly two words: "[pattern walk]" arrives as "[pattern" and
    // "walk]", and the brackets are cut off below.
    if (joined.back() != ']' || line.words.size() != 2)
        throw SoundError(file, line.number, "a section header reads [KIND NAME]");
    kind = line.words[0].substr(1);
    name = line.words[1].substr(0, line.words[1].size() - 1);
    // Catches "[pattern ]", whose second word is the bracket alone.
    if (name.empty()) throw SoundError(file, line.number, "a section header reads [KIND NAME]");
    return true;
}

double ParseNumber(const std::string& word, const std::string& file, int line) {
    double value = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // The whole word must be used up, so "3x" fails. from_chars also accepts "inf" and "nan",
    // which the finite test refuses.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        throw SoundError(file, line, "'" + word + "' is not a number");
    return value;
}

namespace {

// Stream formatting drops trailing zeros, so a limit reads 0.5 where std::to_string would give
// 0.500000.
std::string Plain(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

double ParseNumberIn(const std::string& word, double min, double max, const std::string& what,
                     const std::string& file, int line) {
    double value = ParseNumber(word, file, line);
    if (value < min || value > max)
        throw SoundError(file, line,
                         what + " must be from " + Plain(min) + " to " + Plain(max) + ", not " + word);
    return value;
}

int ParseIntegerIn(const std::string& word, int min, int max, const std::string& what,
                   const std::string& file, int line) {
    int value = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // Parsing stops at the point in "3.5", leaving characters over, so it is refused. A number too
    // large for int gets this same message.
    if (ec != std::errc() || ptr != end) throw SoundError(file, line, "'" + word + "' is not a whole number");
    if (value < min || value > max)
        throw SoundError(
            file, line,
            what + " must be from " + std::to_string(min) + " to " + std::to_string(max) + ", not " + word);
    return value;
}

// Keeps fractions in lowest terms with the sign on top: 6/-8 becomes -3/4. operator== compares the
// fields directly and operator< cross-multiplies, so both depend on this.
Beats::Beats(int64_t n, int64_t d) {
    if (d < 0) n = -n, d = -d;
    int64_t g = std::gcd(n, d);
    // gcd is 0 only when both parts are 0; this avoids dividing by it.
    if (g == 0) g = 1;
    num = n / g;
    den = d / g;
}

Beats Beats::operator+(const Beats& o) const {
    // The constructor reduces the result: 1/3 + 1/6 is 9/18, stored as 1/2.
    return Beats(num * o.den + o.num * den, den * o.den);
}
Beats Beats::operator-(const Beats& o) const {
    return Beats(num * o.den - o.num * den, den * o.den);
}
Beats Beats::operator*(const Beats& o) const {
    return Beats(num * o.num, den * o.den);
}
bool Beats::operator<(const Beats& o) const {
    return num * o.den < o.num * den;
}
bool Beats::IsMultipleOf(const Beats& step) const {
    // (num/den) / (s.num/s.den) is whole when num*s.den is divisible by den*s.num.
    return step.num != 0 && (num * step.den) % (den * step.num) == 0;
}
std::string Beats::ToString() const {
    if (den == 1) return std::to_string(num);
    // These denominators give short exact decimals, so 3/2 prints as 1.5 while 1/3 stays a
    // fraction.
    if (den == 2 || den == 4 || den == 8) return Plain(Value());
    return std::to_string(num) + "/" + std::to_string(den);
}

namespace {

bool ParseWhole(const std::string& s, int64_t& out) {
    // At most six characters, so the value can't exceed 999999.
    if (s.empty() || s.size() > 6) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

bool ParseDuration(const std::string& word, Beats& out) {
    if (word.empty()) return false;
    // A letter's position is the power of two that divides four beats: 'e' is at 3, giving 4/8, or
    // 1/2.
    static const std::string kLetters = "whqest";
    if (size_t letter = kLetters.find(word[0]); letter != std::string::npos) {
        // w is four beats, and each following letter halves it.
        Beats length(4, int64_t(1) << letter);
        // Each dot adds half of what was added before: "q." is 1 + 1/2 = 3/2, and "q.." is 7/4.
        Beats add = length;
        for (size_t i = 1; i < word.size(); ++i) {
            if (word[i] != '.') return false;
            add = add * Beats(1, 2);
            length = length + add;
        }
        out = length;
        return true;
    }
    if (size_t slash = word.find('/'); slash != std::string::npos) {
        int64_t n = 0, d = 0;
        if (!ParseWhole(word.substr(0, slash), n) || !ParseWhole(word.substr(slash + 1), d) || d == 0 ||
            n <= 0)
            return false;
        out = Beats(n, d);
        return true;
    }
    // Decimals are built from whole numbers to stay exact: "1.25" is 1 + 25/100 = 5/4. Digits are
    // needed on both sides of the point, so ".5" and "1." are refused.
    size_t dot = word.find('.');
    int64_t whole = 0;
    if (!ParseWhole(word.substr(0, dot), whole)) return false;
    Beats length(whole);
    if (dot != std::string::npos) {
        std::string frac = word.substr(dot + 1);
        int64_t digits = 0;
        if (!ParseWhole(frac, digits) || frac.size() > 4) return false;
        int64_t scale = 1;
        for (size_t i = 0; i < frac.size(); ++i)
            scale *= 10;
        length = length + Beats(digits, scale);
    }
    // A length of zero is refused, and out is left untouched, as on the other failures.
    if (length.num <= 0) return false;
    out = length;
    return true;
}

}  // namespace mh::soundbake
