/*
 * Turns a seed and a content version into letters and back, and makes the seeds those codes carry.
 * Writing and reading both work on a string of plain values, 0 to 31 each, and both take the check
 * value over all but the last one. Reading strips the separators and prefix, then goes from
 * letters to values, check and number, stopping at the first fault with its reason in error. Fresh
 * and daily seeds are cut to the same 40 bits, which keeps their codes to eleven letters after the
 * prefix.
 */
#include "flow/RunCode.h"

#include <cctype>
#include <ctime>

#include "platform/runtime/Random.h"

namespace mh {

namespace {

// A letter's place here is its value, so a new order would change what codes already shared mean.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr std::string_view kPrefix = "MURK";
constexpr uint64_t kShareableMask = (uint64_t(1) << 40) - 1;
// Two version letters, at most 13 seed letters (65 bits hold 64), one check letter.
constexpr size_t kMaxLetters = 2 + 13 + 1;

// The letter's value, or -1. Mistyped look-alikes count as the letters they look like.
int LetterValue(char c) {
    // toupper is undefined for a negative char, hence the cast.
    c = char(std::toupper(static_cast<unsigned char>(c)));
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    if (c == 'U') c = 'V';
    size_t at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : int(at);
}

// Over the letters' values and their places, so a changed letter and two swapped ones both show.
int CheckValue(std::string_view values) {
    uint32_t h = 2166136261u;
    for (char v : values) {
        h ^= uint32_t(uint8_t(v));
        h *= 16777619u;
    }
    // The fold brings higher bits down into the five that % 32 keeps. Different arithmetic here
    // would make codes already shared fail their check.
    return int((h ^ (h >> 15)) % 32);
}

// Each step can be undone, so two different inputs never mix to the same value.
uint64_t Mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

std::string RunCode::Text() const {
    // Values first (0 … 31 each), letters at the end.
    std::string values;
    // The version has to be below kContentVersionLimit: 1024 would wrap round to 00.
    values += char((contentVersion / 32) % 32);
    values += char(contentVersion % 32);
    std::string seedValues;
    uint64_t s = seed;
    // Runs at least once, so seed 0 still gets a letter and the body has the four letters Parse
    // asks for. Seed 40 gives 8 first, then 1 in front of it: "18".
    do {
        seedValues.insert(seedValues.begin(), char(s % 32));
        s /= 32;
    } while (s > 0);
    values += seedValues;
    values += char(CheckValue(values));
    std::string text(kPrefix);
    for (size_t i = 0; i < values.size(); ++i) {
        if (i % 4 == 0) text += '-';
        text += kAlphabet[size_t(values[i])];
    }
    return text;
}

std::optional<RunCode> RunCode::Parse(std::string_view text, std::string& error) {
    const std::string shown(text.substr(0, 40));
    std::string letters;
    for (char c : text) {
        if (c == '-' || c == ' ') continue;
        letters += c;
        // One letter past the longest prefixed code is enough to fail the length test, so a huge
        // input is not copied whole.
        if (letters.size() > kPrefix.size() + kMaxLetters) break;
    }
    // The prefix may be left out. Text never writes a U, so a body it made cannot be taken for the
    // prefix.
    if (letters.size() >= kPrefix.size()) {
        bool prefixed = true;
        for (size_t i = 0; i < kPrefix.size(); ++i)
            prefixed = prefixed && std::toupper(static_cast<unsigned char>(letters[i])) == kPrefix[i];
        if (prefixed) letters.erase(0, kPrefix.size());
    }
    if (letters.size() < 4 || letters.size() > kMaxLetters) {
        error = "run code " + shown + " is not a run code (they look like MURK-017Q-2XKC)";
        return std::nullopt;
    }
    std::string values;
    for (char c : letters) {
        int v = LetterValue(c);
        if (v < 0) {
            error = "run code " + shown + " has a letter no run code uses: " + std::string(1, c);
            return std::nullopt;
        }
        values += char(v);
    }
    // Comes before the seed is built, so a mistyped long code is reported as mistyped rather than
    // as too large.
    if (CheckValue(std::string_view(values).substr(0, values.size() - 1)) != values.back()) {
        error = "run code " + shown + " does not check out: a letter is mistyped";
        return std::nullopt;
    }
    RunCode code;
    code.contentVersion = uint32_t(values[0]) * 32 + uint32_t(values[1]);
    uint64_t seed = 0;
    // Leaves out the two version letters and the check letter. In 017Q-2XKC, 7Q2XK reads as 7, 23,
    // 2, 29 and 19, which makes 8096691.
    for (size_t i = 2; i + 1 < values.size(); ++i) {
        // Five more bits fit only while the top five are clear, so a seed of thirteen letters has
        // to begin with F or lower.
        if (seed > (UINT64_MAX >> 5)) {
            error = "run code " + shown + " holds a seed larger than any run has";
            return std::nullopt;
        }
        seed = seed * 32 + uint64_t(values[i]);
    }
    code.seed = seed;
    return code;
}

std::optional<RunCode> RunCode::ParsePlayable(std::string_view text, std::string& error) {
    std::optional<RunCode> code = Parse(text, error);
    if (code && code->contentVersion != kContentVersion) {
        error = "run code " + std::string(text.substr(0, 40)) + " is from content version " +
                std::to_string(code->contentVersion) + "; this game plays content version " +
                std::to_string(kContentVersion) + ", whose dungeons differ";
        return std::nullopt;
    }
    return code;
}

std::string RunCodeText(uint64_t seed) {
    return RunCode{seed, kContentVersion}.Text();
}

uint64_t FreshShareableSeed() {
    return FreshRunSeed() & kShareableMask;
}

bool IsCalendarDate(std::string_view date) {
    // The length is tested first because the fixed places read here and in number exist only then.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
    auto number = [&](size_t from, size_t count, int& out) {
        out = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(date[i]))) return false;
            out = out * 10 + (date[i] - '0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)) return false;
    if (year < 1970 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // 2024-02-29 passes; 2100-02-29 does not, as 2100 divides by 100 but not by 400.
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string TodayUtc() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

uint64_t DailySeed(std::string_view date) {
    uint64_t h = 0x6d75726b686f6c64ull;  // the same mix on every machine: no std::hash
    // Mixing after each byte makes the order of the digits count. The text is not checked here:
    // one that is no date gets a seed too.
    for (char c : date)
        h = Mix(h ^ uint8_t(c));
    return h & kShareableMask;
}

}  // namespace mh
