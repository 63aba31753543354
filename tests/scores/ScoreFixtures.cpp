/*
 * Builds the expected bytes of high-score files by hand, in the .NET binary serialization layout,
 * beside the in-memory tables they stand for. Bytes appends each field to one string and returns
 * itself, so a record reads as a chain of calls. Head writes the part both files share, and
 * TwoEntryFile and EmptyFile add the list's values, its array and the end record 0B.
 */
#include "ScoreFixtures.h"

#include <cstdlib>

namespace mh::test {

Bytes& Bytes::hex(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // The pair is copied into a std::string because strtoul needs a terminating null, which a
        // string_view does not promise.
        s += char(std::strtoul(std::string(text.substr(i, 2)).c_str(), nullptr, 16));
        i += 2;
    }
    return *this;
}

// Low byte first whatever the host's byte order: i32(2) gives 02 00 00 00.
Bytes& Bytes::i32(int32_t v) {
    for (int i = 0; i < 4; ++i)
        s += char((uint32_t(v) >> (8 * i)) & 0xFF);
    return *this;
}

Bytes& Bytes::i64(int64_t v) {
    for (int i = 0; i < 8; ++i)
        s += char((uint64_t(v) >> (8 * i)) & 0xFF);
    return *this;
}

Bytes& Bytes::lps(std::string_view text) {
    uint32_t n = uint32_t(text.size());
    do {
        // Seven bits per byte, low group first, with the high bit set while more follow: length
        // 300 becomes AC 02. The do loop still writes one 00 byte for an empty text.
        uint8_t b = n & 0x7F;
        n >>= 7;
        s += char(n ? b | 0x80 : b);
    } while (n);
    s += text;
    return *this;
}

std::string ListName(std::string_view library) {
    return "System.Collections.Generic.List`1[[Score, " + std::string(library) + "]]";
}

namespace {
// Everything up to the list's _items, _size and _version values (offset 0x186).
Bytes Head() {
    Bytes b;
    b.hex("00 01 00 00 00 FF FF FF FF 01 00 00 00 00 00 00 00");
    b.hex("0C 02 00 00 00").lps(kLibrary);
    b.hex("05 01 00 00 00").lps("HighScores").hex("01 00 00 00").lps("scoreList").hex("03").lps(ListName());
    b.hex("02 00 00 00");
    b.hex("09 03 00 00 00");
    b.hex("04 03 00 00 00").lps(ListName()).hex("03 00 00 00").lps("_items").lps("_size").lps("_version");
    b.hex("04 00 00").lps("Score[]").hex("02 00 00 00 08 08");
    return b;
}
}  // namespace

std::string TwoEntryFile() {
    Bytes b = Head();
    b.hex("09 04 00 00 00").i32(2).i32(2);
    b.hex("07 04 00 00 00 00 01 00 00 00 04 00 00 00 04").lps("Score").hex("02 00 00 00");
    // References to objects 5 and 6, then a run of two nulls that fills the array's four slots.
    b.hex("09 05 00 00 00 09 06 00 00 00 0D 02");
    b.hex("05 05 00 00 00").lps("Score").hex("03 00 00 00").lps("playerName").lps("levelDescription");
    b.lps("playerScore").hex("01 01 00 09 02 00 00 00");
    b.hex("06 07 00 00 00").lps("KNIGHT").hex("06 08 00 00 00").lps("LEVEL 2 - THE CELLARS").i64(2150);
    // The second entry names object 5 as its pattern, so the member names and types are not
    // repeated.
    b.hex("01 06 00 00 00 05 00 00 00");
    b.hex("06 09 00 00 00").lps("ROGUE").hex("06 0A 00 00 00").lps("LEVEL 1 - THE GATE").i64(980);
    b.hex("0B");
    return b.s;
}

HighScores TwoEntryTable() {
    HighScores t;
    t.scoreList.Add({"KNIGHT", "LEVEL 2 - THE CELLARS", 2150});
    t.scoreList.Add({"ROGUE", "LEVEL 1 - THE GATE", 980});
    return t;
}

std::string EmptyFile() {
    Bytes b = Head();
    b.hex("09 04 00 00 00 00 00 00 00 00 00 00 00");
    b.hex("07 04 00 00 00 00 01 00 00 00 00 00 00 00 04").lps("Score").hex("02 00 00 00");
    b.hex("0B");
    return b.s;
}

// Scores fall as i rises, so the table is already in rank order: TableOf(3) holds P1 30, P2 20, P3
// 10.
HighScores TableOf(int n) {
    HighScores t;
    for (int i = 0; i < n; ++i)
        t.scoreList.Add({"P" + std::to_string(i + 1), "LEVEL 1 - THE GATE", int64_t(n - i) * 10});
    return t;
}

}  // namespace mh::test
