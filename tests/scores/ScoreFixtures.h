#pragma once
// Bytes written out by hand for the high-score tests, and the tables they hold.

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/HighScores.h"

namespace mh::test {

// A byte string built field by field, independent of the game's own writer.
class Bytes {
public:
    // Space-separated hex bytes: "0C 02 00 00 00".
    Bytes& hex(std::string_view text);
    Bytes& i32(int32_t v);
    Bytes& i64(int64_t v);
    // A LengthPrefixedString (any length).
    Bytes& lps(std::string_view text);
    Bytes& raw(std::string_view text) {
        s += text;
        return *this;
    }
    Bytes& operator+=(const Bytes& other) {
        s += other.s;
        return *this;
    }
    std::string s;
};

inline constexpr std::string_view kLibrary =
    "Murkhold, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
std::string ListName(std::string_view library = kLibrary);

// The worked two-entry file: KNIGHT, LEVEL 2 - THE CELLARS, 2150 and ROGUE, LEVEL 1 - THE GATE, 980,
// capacity 4, _version 2 (603 bytes).
std::string TwoEntryFile();
HighScores TwoEntryTable();
// The empty table of a new list: capacity 0, _version 0 (429 bytes).
std::string EmptyFile();

// A table of n entries with distinct names and scores n*10 … 10, built by n insertions.
HighScores TableOf(int n);

}  // namespace mh::test
