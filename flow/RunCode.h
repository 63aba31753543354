#pragma once
// Run codes: a short text a player can share (MURK-017Q-2XKC) that names a run's seed and the content
// version it was played on, so another player types it in and plays the same dungeons. The letters are
// Crockford's base 32 (no I, L, O, U; reading accepts them for 1, 1, 0 and V as people mistype them, any
// case, dashes and spaces anywhere). The body is two letters of content version, the seed's letters
// (most significant first), and one check letter over both, grouped in fours after "MURK-".
//
// A code of another content version names dungeons this game cannot build: it is refused, saying so.
//
// The daily run: every player on the same calendar day (UTC) gets the same seed, from the date alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mh {

// The version of the content that decides a run's dungeons: levels, room graphs, room templates, enemy
// tables, weapons. Bump it with any such change, so old codes (and replays, and saved runs) are refused
// rather than played on other dungeons.
inline constexpr uint32_t kContentVersion = 1;
// Two base-32 letters hold it.
inline constexpr uint32_t kContentVersionLimit = 32 * 32;

struct RunCode {
    uint64_t seed = 0;
    uint32_t contentVersion = kContentVersion;

    std::string Text() const;
    // A code as a player types it. On a mistake returns nothing and says why in error (one line, naming
    // the code). A well-formed code of another content version parses: the caller decides about it.
    static std::optional<RunCode> Parse(std::string_view text, std::string& error);
    // Parse, and refuse a code of another content version.
    static std::optional<RunCode> ParsePlayable(std::string_view text, std::string& error);
};

// The code of a seed on this content.
std::string RunCodeText(uint64_t seed);

// A fresh seed for a run nobody chose one for, small enough for a short code (40 bits).
uint64_t FreshShareableSeed();

// "YYYY-MM-DD" of a real calendar day. False for anything else.
bool IsCalendarDate(std::string_view date);
// Today's date on the UTC calendar, "YYYY-MM-DD".
std::string TodayUtc();
// The seed of that day's run (40 bits): the same everywhere, whatever the time zone.
uint64_t DailySeed(std::string_view date);

}  // namespace mh
