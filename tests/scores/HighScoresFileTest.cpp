// The high-score file's bytes: the worked examples exactly, every shape another BinaryFormatter may write,
// and what a reader that takes untrusted files must refuse.

#include <gtest/gtest.h>

#include <functional>

#include "ScoreFixtures.h"
#include "platform/persistence/Nrbf.h"
#include "ui/HighScoresFile.h"

namespace mh {
namespace {

using namespace nrbf;
using test::Bytes;
using test::kLibrary;
using test::ListName;

// Pins down the bytes of the high-score file in both directions. Encoding is compared with
// complete example files and with fragments built by Bytes; decoding is fed streams that Writer
// assembles record by record, including layouts the game's own encoder does not choose. The
// refusal tests patch single places of a good file at fixed offsets, so a change to the example
// file moves every offset used here. The last test calls the record reader directly, below the
// level of score tables.
std::vector<Score> Entries(const HighScores& t) {
    return t.scoreList.items();
}

// Makes a failed comparison readable. Every byte is followed by a space, the last one too, which
// the prefix check further down allows for. The loop variable is unsigned so that bytes from 0x80
// up print as two digits.
std::string Hex(std::string_view bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

TEST(HighScoresFile, WritesTheWorkedExamplesByteForByte) {
    const std::string two = test::TwoEntryFile();
    ASSERT_EQ(two.size(), 603u);
    // Compared as hex, so a difference shows as bytes and not as unprintable text.
    EXPECT_EQ(Hex(EncodeHighScores(test::TwoEntryTable())), Hex(two));
    // Landmarks of the listing: the array, the first Score, the ClassWithId and MessageEnd.
    EXPECT_EQ(two[0x193], '\x07');
    // A run of two nulls: capacity 4, with two slots taken.
    EXPECT_EQ(two.substr(0x1B6, 2), "\x0D\x02");
    EXPECT_EQ(two[0x1B8], '\x05');
    // A record for object 6 that names object 5 for its class layout instead of repeating it.
    EXPECT_EQ(two.substr(0x226, 9), std::string("\x01\x06\x00\x00\x00\x05\x00\x00\x00", 9));
    // 0x25A is 602, the last of the 603 bytes.
    EXPECT_EQ(two[0x25A], '\x0B');

    const std::string empty = test::EmptyFile();
    ASSERT_EQ(empty.size(), 429u);
    EXPECT_EQ(Hex(EncodeHighScores(HighScores{})), Hex(empty));
}

TEST(HighScoresFile, ReadsTheWorkedExamples) {
    HighScores t;
    std::string error;
    ASSERT_TRUE(DecodeHighScores(test::TwoEntryFile(), t, error)) << error;
    EXPECT_EQ(Entries(t), Entries(test::TwoEntryTable()));
    EXPECT_EQ(t.scoreList.capacity(), 4);
    EXPECT_EQ(t.scoreList.version(), 2);
    EXPECT_EQ(t.libraryName, kLibrary);

    // Decodes into the table filled above, so old entries must be replaced and not added to.
    ASSERT_TRUE(DecodeHighScores(test::EmptyFile(), t, error)) << error;
    EXPECT_TRUE(t.scoreList.empty());
    EXPECT_EQ(t.scoreList.capacity(), 0);
}

TEST(HighScoresFile, CapacityNullRunsAndIdsFollowTheList) {
    // Five entries: capacity 8, three nulls as one run, the later Scores naming the first one's metadata,
    // the strings numbered 10 … 19 in the order written.
    std::string five = EncodeHighScores(test::TableOf(5));
    // The five slots refer to ids 5 to 9 and the run of three nulls fills the capacity of 8.
    Bytes slots;
    for (int id = 5; id <= 9; ++id)
        slots.hex("09").i32(id);
    slots.hex("0D 03");
    EXPECT_NE(five.find(slots.s), std::string::npos);
    for (int id = 6; id <= 9; ++id)
        EXPECT_NE(five.find(Bytes().hex("01").i32(id).i32(5).s), std::string::npos) << id;
    EXPECT_NE(five.find(Bytes().hex("06").i32(19).lps("LEVEL 1 - THE GATE").s), std::string::npos);

    struct Case {
        int entries;
        std::string run;  // the bytes between the last slot and the first Score
    } cases[] = {{3, "0A"}, {4, ""}, {100, "0D 1C"}, {129, "0D 7F"}};
    // Capacity doubles from 4, and the run covers what is left: 100 entries in 128 slots leave 28,
    // or 1C, and 129 in 256 leave 127, or 7F. A single null has its own one-byte record, and a
    // full array has none.
    for (const Case& c : cases) {
        HighScores t = test::TableOf(c.entries);
        std::string bytes = EncodeHighScores(t);
        Bytes expected;
        // Scores are numbered from 5, so the last slot names 4 plus the count: 7 for three
        // entries. Anchoring on both neighbours proves that nothing else stands between them.
        expected.hex("09").i32(4 + c.entries).hex(c.run).hex("05").i32(5).lps("Score");
        EXPECT_NE(bytes.find(expected.s), std::string::npos) << c.entries;
        HighScores back;
        std::string error;
        ASSERT_TRUE(DecodeHighScores(bytes, back, error)) << error;
        EXPECT_EQ(Entries(back), Entries(t));
    }
    // A list that was cleared keeps its capacity: four nulls.
    HighScores cleared = test::TableOf(3);
    cleared.scoreList.Clear();
    // The array keeps its length of 4, and the null run is followed at once by the end of the
    // stream.
    EXPECT_NE(EncodeHighScores(cleared).find(
                  Bytes().hex("00 01 00 00 00 04 00 00 00 04").lps("Score").hex("02 00 00 00 0D 04 0B").s),
              std::string::npos);
    // Past 256 empty slots the run is an ObjectNullMultiple.
    HighScores roomy;
    roomy.scoreList.Assign({{"A", "B", 1}}, 300, 1);
    // One entry in 300 slots leaves 299 nulls, more than a one-byte count can hold.
    EXPECT_NE(EncodeHighScores(roomy).find(Bytes().hex("0E").i32(299).s), std::string::npos);
}

TEST(HighScoresFile, StringsKeepTheirBytesNullsAndLengths) {
    struct Case {
        const char* what;
        std::optional<std::string> text;
        // A null string takes no id, so in that case the level's record gets 6 instead of 7.
        std::string records;  // hex of the name's record and the level's (strings count from id 6)
    } cases[] = {
        {"non-ASCII", "ÅSA 日本", "06 06 00 00 00 0B C3 85 53 41 20 E6 97 A5 E6 9C AC 06 07 00 00 00 01 4C"},
        {"outside the BMP", "\xF0\x9F\x90\x89", "06 06 00 00 00 04 F0 9F 90 89 06 07 00 00 00 01 4C"},
        {"empty", "", "06 06 00 00 00 00 06 07 00 00 00 01 4C"},
        {"null", std::nullopt, "0A 06 06 00 00 00 01 4C"},
        {"bytes that are not UTF-8", "\xED\xA0\x80",
         "06 06 00 00 00 09 EF BF BD EF BF BD EF BF BD 06 07 00 00 00 01 4C"},
    };
    for (const Case& c : cases) {
        HighScores t;
        // The level is always the single letter L, 4C in the expected bytes, so the cases differ
        // in the name alone.
        t.scoreList.Add({c.text, "L", 1});
        std::string bytes = EncodeHighScores(t);
        EXPECT_NE(bytes.find(Bytes().hex(c.records).s), std::string::npos) << c.what;
        HighScores back;
        std::string error;
        ASSERT_TRUE(DecodeHighScores(bytes, back, error)) << c.what << ": " << error;
        // Each of the three stray bytes becomes its own replacement character. Names that were
        // valid, and the null, come back unchanged.
        EXPECT_EQ(back.scoreList[0].playerName,
                  nrbf::IsValidUtf8(c.text.value_or("")) ? c.text : "\uFFFD\uFFFD\uFFFD")
            << c.what;
    }
    // Length prefixes of every width, and a U+0000 inside.
    for (size_t n : {size_t(127), size_t(128), size_t(300), size_t(16383), size_t(16384), size_t(20000)}) {
        std::string name(n, 'x');
        // The length stands before the text, so a zero byte inside must not end it.
        name[n / 2] = '\0';
        HighScores t;
        t.scoreList.Add({name, std::nullopt, -5});
        std::string bytes = EncodeHighScores(t);
        // The name, the null level and the negative score must follow each other directly, in
        // member order.
        EXPECT_NE(bytes.find(Bytes().hex("06").i32(6).lps(name).hex("0A").i64(-5).s), std::string::npos) << n;
        HighScores back;
        std::string error;
        ASSERT_TRUE(DecodeHighScores(bytes, back, error)) << error;
        EXPECT_EQ(Entries(back), Entries(t)) << n;
    }
    // Low seven bits first, with the top bit set while more follow: 300 is 2 * 128 + 44, so 44
    // becomes AC and 02 follows.
    struct Prefix {
        uint32_t length;
        const char* hex;
    } prefixes[] = {{0, "00"},           {5, "05"},           {127, "7F"},
                    {128, "80 01"},      {300, "AC 02"},      {16383, "FF 7F"},
                    {16384, "80 80 01"}, {20000, "A0 9C 01"}, {2097152, "80 80 80 01"}};
    for (const Prefix& p : prefixes) {
        Writer w;
        w.String(1, std::string(p.length, 'a'));
        // Skips the record byte and the four bytes of the id. The number of prefix bytes comes
        // from the hex text: five characters for AC 02 give 5 / 3 + 1 = 2.
        EXPECT_EQ(Hex(w.bytes().substr(5, std::string_view(p.hex).size() / 3 + 1)), std::string(p.hex) + " ");
    }
}

// --- Shapes other writers choose ---------------------------------------------------------------------

ClassInfo RootInfo(int32_t library, std::string listName = ListName(), std::string name = "HighScores") {
    // The list's full name is part of the member's type, so a test that renames the list must pass
    // the same name here.
    return {std::move(name), library, {"scoreList"}, {MemberType::SystemClass(std::move(listName))}};
}
ClassInfo ListInfo(int32_t library) {
    // Library id 0 makes the list a system class without a library record; the argument is only
    // for the type of its array.
    return {ListName(),
            0,
            {"_items", "_size", "_version"},
            {MemberType::Class("Score[]", library), MemberType::Primitive(PrimitiveType::Int32),
             MemberType::Primitive(PrimitiveType::Int32)}};
}
ClassInfo ScoreInfo(int32_t library, std::string name = "Score") {
    // The values written after this record must come in the order of these names: name, level,
    // score.
    return {std::move(name),
            library,
            {"playerName", "levelDescription", "playerScore"},
            {MemberType::String(), MemberType::String(), MemberType::Primitive(PrimitiveType::Int64)}};
}
// Header, library 2, the root, and the list up to its array (id 4).
void Front(Writer& w, int32_t size, int32_t version = 2) {
    // Leaves the stream where the array is due. The caller must still write array 4 with at least
    // size slots, every object the slots refer to, and the end.
    w.Header(1);
    w.Library(2, kLibrary);
    w.Class(1, RootInfo(2));
    w.Reference(3);
    w.Class(3, ListInfo(2));
    w.Reference(4);
    w.Int32(size);
    w.Int32(version);
}

// The result most shapes must give, so that only the way of writing differs between them.
const std::vector<Score> kKnightAndRogue{{"KNIGHT", "LEVEL 2", 2150}, {"ROGUE", "LEVEL 2", 980}};

struct Shape {
    const char* what;
    // Writes a complete stream, from header to end, unless it tests what follows the end.
    std::function<void(Writer&)> write;
    std::vector<Score> expected = kKnightAndRogue;
};

TEST(HighScoresFile, ReadsEveryShapeAWriterMayChoose) {
    const Shape shapes[] = {
        {"strings shared by reference, the target before and after; capacity = size, no null record",
         [](Writer& w) {
             // Size and array length are both 2, so there is nothing left over for a null record.
             Front(w, 2);
             w.Array(4, 2, MemberType::Class("Score", 2));
             w.Reference(5);
             w.Reference(6);
             w.Class(5, ScoreInfo(2));
             w.String(7, "KNIGHT");
             w.String(8, "LEVEL 2");
             w.Int64(2150);
             w.ClassWithId(6, 5);
             w.Reference(20);  // a string that comes after every Score
             // The string was written with the first Score, so this reference points backwards
             // while the one above points forwards.
             w.Reference(8);
             w.Int64(980);
             w.String(20, "ROGUE");
             w.End();
         }},
        {"the list and the Scores written in place, negative ids, a library inside the array",
         [](Writer& w) {
             w.Header(1);
             w.Library(2, kLibrary);
             w.Class(1, RootInfo(2));
             w.Class(3, ListInfo(2));  // in place of the reference
             w.Reference(4);
             w.Int32(2);
             w.Int32(9);
             // Four slots: two Scores in place and a run of two nulls after them.
             w.Array(4, 4, MemberType::Class("Score", 2));
             w.Class(-5, ScoreInfo(2));
             w.String(7, "KNIGHT");
             w.String(8, "LEVEL 2");
             w.Int64(2150);
             // A library record may stand between two slots, and it must not be counted as one of
             // them.
             w.Library(9, "Other, Version=1.0.0.0");
             // Negative ids must work as an object's own id and as the id of the class it borrows
             // its layout from.
             w.ClassWithId(-6, -5);
             w.String(10, "ROGUE");
             w.Reference(8);
             w.Int64(980);
             w.Nulls(2);
             w.End();
         }},
        {"full class records for every Score, members in other orders, extra members",
         [](Writer& w) {
             w.Header(1);
             w.Library(2, kLibrary);
             w.Class(1, RootInfo(2));
             w.Reference(3);
             // The values below follow this order, with one member the reader does not know.
             // Taking them by position would read the version, 4, as the list itself.
             w.Class(3, ClassInfo{
                            ListName(),
                            0,
                            {"_version", "_syncRoot", "_size", "_items"},
                            {MemberType::Primitive(PrimitiveType::Int32), MemberType{},
                             MemberType::Primitive(PrimitiveType::Int32), MemberType::Class("Score[]", 2)}});
             w.Int32(4);
             // The value of the unknown member, which has to be read and dropped to stay in step.
             w.Null();
             w.Int32(2);
             w.Reference(4);
             w.Array(4, 4, MemberType::Class("Score", 2));
             w.Reference(5);
             w.Reference(6);
             w.Nulls(2);
             // Rating and note belong to no Score the game knows. Their bytes still have to be
             // consumed, or the strings after them would be misread.
             w.Class(5, ClassInfo{"Score",
                                  2,
                                  {"playerScore", "rating", "note", "levelDescription", "playerName"},
                                  {MemberType::Primitive(PrimitiveType::Int64),
                                   MemberType::Primitive(PrimitiveType::Double), MemberType::String(),
                                   MemberType::String(), MemberType::String()}});
             w.Int64(2150);
             // A double takes eight bytes, as an Int64 does, so its bit pattern can be written
             // through the same call.
             w.Int64(0x400921FB54442D18);  // pi
             w.String(11, "unused");
             w.String(8, "LEVEL 2");
             w.String(7, "KNIGHT");
             // The second Score brings its own member order, so the layout of the first must not
             // be reused for it.
             w.Class(6, ClassInfo{"Score",
                                  2,
                                  {"levelDescription", "playerName", "playerScore"},
                                  {MemberType::String(), MemberType::String(),
                                   MemberType::Primitive(PrimitiveType::Int64)}});
             w.String(12, "LEVEL 2");
             w.String(13, "ROGUE");
             w.Int64(980);
             w.End();
         }},
        {"typed primitives where the members are declared Object",
         [](Writer& w) {
             w.Header(1);
             w.Library(2, kLibrary);
             w.Class(1, RootInfo(2));
             w.Reference(3);
             // A member declared as Object says nothing about its value's type, so each number
             // below carries its type along.
             w.Class(3, ClassInfo{ListName(),
                                  0,
                                  {"_items", "_size", "_version"},
                                  {MemberType::Class("Score[]", 2), MemberType{}, MemberType{}}});
             w.Reference(4);
             // The first 08 is the record for a typed primitive, the second says Int32. The scores
             // further down use 09 for Int64.
             w.Append(Bytes().hex("08 08").i32(2).s);
             w.Append(Bytes().hex("08 08").i32(2).s);
             w.Array(4, 2, MemberType{});
             w.Reference(5);
             w.Reference(6);
             ClassInfo score{"Score", 2, {"playerName", "levelDescription", "playerScore"}, {{}, {}, {}}};
             w.Class(5, score);
             w.String(7, "KNIGHT");
             w.String(8, "LEVEL 2");
             w.Append(Bytes().hex("08 09").i64(2150).s);
             w.ClassWithId(6, 5);
             w.String(9, "ROGUE");
             w.Reference(8);
             w.Append(Bytes().hex("08 09").i64(980).s);
             w.End();
         }},
        {"null runs split every way",
         [](Writer& w) {
             Front(w, 2);
             w.Array(4, 8, MemberType::Class("Score", 2));
             w.Reference(5);
             w.Reference(6);
             // The runs count 1, 0, 2, 0 and 3. Together they fill the six slots left of eight,
             // and an empty run must neither fail nor use a slot.
             w.Append(Bytes().hex("0A 0D 00 0D 02 0E 00 00 00 00 0E 03 00 00 00").s);
             w.Class(5, ScoreInfo(2));
             w.String(7, "KNIGHT");
             w.String(8, "LEVEL 2");
             w.Int64(2150);
             w.ClassWithId(6, 5);
             w.String(9, "ROGUE");
             w.Reference(8);
             w.Int64(980);
             w.End();
         }},
        {"other ids and names: namespaces, a library without version, gaps, any order",
         [](Writer& w) {
             const std::string list = ListName("Dungeon");
             // The root is found through the id given here, not by being number 1 or the first
             // class in the stream.
             w.Header(40, 12345);
             w.Library(77, "Dungeon");
             w.Class(40, RootInfo(77, list, "Game.HighScores"));
             w.Reference(12);
             w.Library(5, "Unused");
             w.Class(12, ClassInfo{list,
                                   0,
                                   {"_items", "_size", "_version"},
                                   {MemberType::Class("Game.Score[]", 77),
                                    MemberType::Primitive(PrimitiveType::Int32),
                                    MemberType::Primitive(PrimitiveType::Int32)}});
             w.Reference(9);
             w.Int32(2);
             // The change count may be negative; only the size has to fit the array.
             w.Int32(-7);
             w.Class(100, ScoreInfo(77, "Game.Score"));  // a Score before the array that holds it
             w.String(3, "ROGUE");
             w.String(2, "LEVEL 2");
             w.Int64(980);
             w.Array(9, 3, MemberType::Class("Game.Score", 77));
             // The slots decide the order of the table: KNIGHT comes first although its record is
             // written last.
             w.Reference(101);
             w.Reference(100);
             w.Null();
             w.ClassWithId(101, 100);
             w.String(7, "KNIGHT");
             w.Reference(2);
             w.Int64(2150);
             w.End();
             // Reading stops at the end record, so what follows it is ignored. The length is
             // explicit because the text contains a zero byte.
             w.Append(std::string("\xFF\x00 trailing bytes", 17));
         }},
        {"the list as an ordinary class of a core library",
         [](Writer& w) {
             w.Header(1);
             w.Library(2, kLibrary);
             w.Class(1, RootInfo(2));
             w.Reference(3);
             // Library 3 and object 3 exist side by side, so the two kinds of id must be kept
             // apart.
             w.Library(3, "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089");
             ClassInfo list = ListInfo(2);
             // A library id other than 0 has the list written as an ordinary class instead of a
             // system class.
             list.libraryId = 3;
             w.Class(3, list);
             w.Reference(4);
             w.Int32(2);
             w.Int32(2);
             w.Array(4, 2, MemberType::Class("Score", 2));
             w.Reference(5);
             w.Reference(6);
             w.Class(5, ScoreInfo(2));
             w.String(7, "KNIGHT");
             w.String(8, "LEVEL 2");
             w.Int64(2150);
             w.ClassWithId(6, 5);
             w.String(9, "ROGUE");
             w.Reference(8);
             w.Int64(980);
             w.End();
         }},
        {"an object[] for the array, one Score in two slots, null strings",
         [](Writer& w) {
             Front(w, 3);
             // The short record for an array of objects, which names no element type: id 4, length
             // 4.
             w.Append(Bytes().hex("10").i32(4).i32(4).s);
             w.Reference(5);
             w.Reference(6);
             // The same object in two slots gives two separate, equal entries in the table.
             w.Reference(5);
             w.Null();
             w.Class(5, ScoreInfo(2));
             w.String(7, "KNIGHT");
             w.Null();
             w.Int64(2150);
             w.ClassWithId(6, 5);
             w.Null();
             w.String(9, "LEVEL 2");
             w.Int64(980);
             w.End();
         },
         {{"KNIGHT", std::nullopt, 2150}, {std::nullopt, "LEVEL 2", 980}, {"KNIGHT", std::nullopt, 2150}}},
        {"a Score without its strings",
         [](Writer& w) {
             Front(w, 1);
             w.Array(4, 1, MemberType::Class("Score", 2));
             w.Reference(5);
             // Only the score is required; a name or level that the class does not have reads as
             // null.
             w.Class(5,
                     ClassInfo{"Score", 2, {"playerScore"}, {MemberType::Primitive(PrimitiveType::Int64)}});
             w.Int64(7);
             w.End();
         },
         {{std::nullopt, std::nullopt, 7}}},
    };
    for (const Shape& shape : shapes) {
        Writer w;
        // Whatever the layout, the reader must arrive at the same plain entries.
        shape.write(w);
        HighScores t;
        std::string error;
        ASSERT_TRUE(DecodeHighScores(w.bytes(), t, error)) << shape.what << ": " << error;
        EXPECT_EQ(Entries(t), shape.expected) << shape.what;
    }
}

TEST(HighScoresFile, RewritesATableInTheFormItWasReadIn) {
    // Read from a file of another library, capacity and change count, then one entry added: the file
    // written back keeps the library (in the list's name too), grows the capacity as the list does and
    // counts the change.
    Writer w;
    // The list's name contains the library's name, so the root and the list both need this
    // variant.
    const std::string list = ListName("Dungeon");
    w.Header(1);
    w.Library(2, "Dungeon");
    w.Class(1, RootInfo(2, list));
    w.Reference(3);
    ClassInfo listInfo = ListInfo(2);
    listInfo.name = list;
    w.Class(3, listInfo);
    w.Reference(4);
    w.Int32(2);
    // An unusual change count, so that the 42 expected later can only come from this 41.
    w.Int32(41);
    w.Array(4, 2, MemberType::Class("Score", 2));
    w.Reference(5);
    w.Reference(6);
    w.Class(5, ScoreInfo(2));
    w.String(7, "A");
    w.String(8, "L");
    w.Int64(30);
    w.ClassWithId(6, 5);
    w.String(9, "B");
    w.String(10, "L");
    w.Int64(20);
    w.End();
    HighScores t;
    std::string error;
    ASSERT_TRUE(DecodeHighScores(w.bytes(), t, error)) << error;
    EXPECT_EQ(t.libraryName, "Dungeon");
    EXPECT_EQ(t.scoreList.capacity(), 2);
    // The array of two is full, so inserting doubles the capacity to 4 and counts one change.
    t.scoreList.Insert(1, {"C", "L", 25});
    EXPECT_EQ(t.scoreList.capacity(), 4);
    EXPECT_EQ(t.scoreList.version(), 42);
    std::string bytes = EncodeHighScores(t);
    // The library record comes right after the 17 bytes of the header: one type byte, four for the
    // id, one for the length and seven letters make 13.
    EXPECT_EQ(bytes.substr(0x11, 13), Bytes().hex("0C 02 00 00 00 07").raw("Dungeon").s);
    EXPECT_NE(bytes.find(Bytes().lps(list).hex("03 00 00 00").s), std::string::npos);
    // The reference to the array, then the new size and the new change count.
    EXPECT_NE(bytes.find(Bytes().hex("09 04 00 00 00").i32(3).i32(42).s), std::string::npos);
    EXPECT_NE(bytes.find(Bytes().hex("00 01 00 00 00 04 00 00 00 04").s), std::string::npos);
}

// --- What the reader refuses -------------------------------------------------------------------------

std::string Patched(std::string bytes, size_t at, std::string_view with) {
    // Replaces as many bytes as it is given, so the length and all later offsets stay.
    // Replacements with zero bytes are passed as strings of explicit length, since a plain literal
    // would end at the first zero.
    bytes.replace(at, with.size(), with);
    return bytes;
}

// A stream of one class "Box" {inner: Object} nested depth times in place, then the HighScores.
std::string Nested(int depth) {
    Writer w;
    w.Header(1);
    w.Library(2, kLibrary);
    ClassInfo box{"Box", 2, {"inner"}, {MemberType{}}};
    // Nothing closes a Box, so each one becomes the value of the member owed by the one before it.
    // The ids start at 100 to stay clear of those in the appended file.
    for (int i = 0; i < depth; ++i)
        w.Class(100 + i, box);
    // Pays the innermost member, and with it the whole chain is complete.
    w.Null();
    std::string s = w.Take();
    // Continues with the example file from its root class on. Its header and library were written
    // above, so library 2 is already known there.
    return s + test::TwoEntryFile().substr(0x56);
}

TEST(HighScoresFile, RefusesWhatIsNotAWellFormedTable) {
    const std::string good = test::TwoEntryFile();
    // Builds the streams that cannot be made by patching the good file.
    auto written = [](const std::function<void(Writer&)>& f) {
        Writer w;
        f(w);
        return w.Take();
    };
    // The first Score's start (05 05 00 00 00 …) and its playerName record.
    const size_t score = 0x1B8, name = 0x1F7;
    // Offsets count from the start of a record: a type byte and four id bytes put a string's
    // length at name + 5, and the class name, one length byte and five letters, puts the member
    // count at score + 11.
    struct Case {
        const char* what;
        std::string bytes;
        // Part of the expected reason. Without it, a case refused for some other fault would pass
        // unnoticed.
        const char* fragment;
    } cases[] = {
        {"nothing at all", "", "ends inside"},
        {"shorter than the header", good.substr(0, 16), "ends inside"},
        {"another first byte", Patched(good, 0, "\x01"), "not an MS-NRBF"},
        {"version 2.0", Patched(good, 9, "\x02"), "version 2.0"},
        {"version 1.1", Patched(good, 13, "\x01"), "version 1.1"},
        {"root id 0", Patched(good, 1, std::string("\0", 1)), "root id 0"},
        {"no MessageEnd", good.substr(0, good.size() - 1), "without MessageEnd"},
        {"MessageEnd while a Score's values are owed", good.substr(0, name) + "\x0B", "still owed"},
        {"MessageEnd while slots are owed", good.substr(0, 0x1B6) + "\x0B", "still owed"},
        {"ClassWithMembers", Patched(good, score, "\x03"), "record type 3"},
        {"SystemClassWithMembers", Patched(good, score, "\x02"), "record type 2"},
        {"ArraySinglePrimitive", Patched(good, 0x193, "\x0F"), "record type 15"},
        {"ArraySingleString", Patched(good, 0x193, "\x11"), "record type 17"},
        {"MethodCall", Patched(good, 0x193, "\x15"), "record type 21"},
        {"an undefined record", Patched(good, 0x193, "\x12"), "record type 18"},
        {"a null between objects", Patched(good, 0x193, "\x0A"), "between objects"},
        {"a null run in a member", Patched(good, name, "\x0D\x01"), "outside an array"},
        {"a length prefix of six bytes", Patched(good, name + 5, "\xFF\xFF\xFF\xFF\xFF\x01"), "past 2^31"},
        {"a fifth length byte over 7", Patched(good, name + 5, "\xFF\xFF\xFF\xFF\x08"), "past 2^31"},
        {"a string longer than the file", Patched(good, name + 5, "\xFF\xFF\xFF\xFF\x07"),
         "longer than the bytes"},
        {"a negative member count", Patched(good, score + 11, "\xFF\xFF\xFF\xFF"), "member count -1"},
        {"65 members", Patched(good, score + 11, "\x41"), "member count 65"},
        {"an unknown binary type", Patched(good, 0x1EF, "\x08"), "binary type 8"},
        {"a Char member", Patched(good, 0x1F2, "\x03"), "not supported"},
        {"array rank 2", Patched(good, 0x199, "\x02"), "rank 2"},
        {"a jagged array", Patched(good, 0x198, "\x01"), "kind 1"},
        {"an array of primitives", Patched(good, 0x1A1, std::string("\x00\x08", 2)), "array of primitives"},
        {"an absurd array length", Patched(good, 0x19D, std::string("\x01\x00\x01\x00", 4)),
         "array length 65537"},
        {"a negative array length", Patched(good, 0x19D, "\xFF\xFF\xFF\xFF"), "array length -1"},
        {"a null run past the array's end", Patched(good, 0x1B6, "\x0D\x03"), "past the end"},
        {"a long null run past the end", Patched(good, 0x1B6, "\x0E\xFF\xFF\xFF\x7F"), "past the end"},
        {"a negative null run", Patched(good, 0x1B6, "\x0E\xFF\xFF\xFF\xFF"), "null run of -1"},
        {"an id defined twice", Patched(good, 0x22F + 1, "\x07"), "defined twice"},
        {"a reference to 0", Patched(good, 0x1AC + 1, std::string("\0", 1)), "reference to id 0"},
        {"a reference to nothing", Patched(good, 0x1AC + 1, "\x63"), "names no record"},
        {"ClassWithId naming no class", Patched(good, 0x226 + 5, "\x07"), "ClassWithId"},
        {"a library used before it is defined", Patched(good, 0x0E1, "\x03"), "library 3"},
        {"a library defined twice", written([](Writer& w) {
             w.Header(1);
             w.Library(2, "A");
             w.Library(2, "B");
             w.End();
         }),
         "library 2 defined twice"},
        {"a string with a negative id", Patched(good, name + 1, "\xF9\xFF\xFF\xFF"), "object id -7"},
        {"a root that names nothing", Patched(good, 1, "\x63"), "root id 99"},
        {"a root of another class", Patched(good, 0x5B + 1, "Highscores"), "not a HighScores"},
        {"scoreList naming the root", Patched(good, 0xE5 + 1, "\x01"), "not a List"},
        {"scoreList naming a string", Patched(good, 0xE5 + 1, "\x07"), "not a List"},
        {"_items naming the list itself", Patched(good, 0x186 + 1, "\x03"), "not an array"},
        {"_items null while _size is 2", written([](Writer& w) {
             w.Header(1);
             w.Library(2, kLibrary);
             w.Class(1, RootInfo(2));
             w.Reference(3);
             w.Class(3, ListInfo(2));
             // The list has no array at all but claims two entries.
             w.Null();
             w.Int32(2);
             w.Int32(2);
             w.End();
         }),
         "does not fit"},
        {"_size past the array", Patched(good, 0x18B, "\x05"), "does not fit"},
        {"a negative _size", Patched(good, 0x18B, "\xFF\xFF\xFF\xFF"), "does not fit"},
        {"a slot below _size naming the root", Patched(good, 0x1B1 + 1, "\x01"), "entry 2 is not a Score"},
        {"a slot below _size naming a string", Patched(good, 0x1B1 + 1, "\x07"), "entry 2 is not a Score"},
        {"a slot below _size null", good.substr(0, 0x1B1) + "\x0A" + good.substr(0x1B6),
         "entry 2 is not a Score"},
        {"a name naming its own Score",
         good.substr(0, name) + std::string("\x09\x05\x00\x00\x00", 5) + good.substr(name + 12),
         "not a string"},
        {"a playerScore of Int32", Patched(good, 0x1F2, "\x08"), "record type"},
        {"a missing playerScore", Patched(good, 0x1E4, "playerScorf"), "playerScore"},
        {"records nested too deep", Nested(9), "nested deeper than 8"},
    };
    for (const Case& c : cases) {
        HighScores t;
        std::string error;
        // The table and the error are new for each case, so no message can carry over.
        EXPECT_FALSE(DecodeHighScores(c.bytes, t, error)) << c.what;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.what << ": " << error;
    }
    // Nesting within the limit is fine.
    HighScores t;
    std::string error;
    // Seven nested records and nine stand on either side of the limit of 8.
    EXPECT_TRUE(DecodeHighScores(Nested(7), t, error)) << error;
}

TEST(HighScoresFile, EveryCutAndEveryFlippedByteIsATableOrUnreadable) {
    const std::string good = test::TwoEntryFile();
    const HighScores original = test::TwoEntryTable();
    // Even the longest cut, one byte short, lacks the end record and must be refused.
    for (size_t n = 0; n < good.size(); ++n) {
        HighScores t;
        std::string error;
        EXPECT_FALSE(DecodeHighScores(good.substr(0, n), t, error)) << n;
    }
    // Every byte changed in four ways. What reads is a table the game can hold and write again; and bytes
    // that only carry values (the version, the header id, text, scores) never make the file unreadable.
    size_t unreadable = 0;
    for (size_t at = 0; at < good.size(); ++at) {
        // The first three values flip bits, while 0x00 sets the byte to zero. Where it was zero
        // already, the file stays good and simply has to read.
        for (uint8_t flip : {0x01, 0x80, 0xFF, 0x00}) {
            std::string bad = good;
            bad[at] = flip ? char(bad[at] ^ flip) : '\0';
            HighScores t;
            std::string error;
            if (!DecodeHighScores(bad, t, error)) {
                ++unreadable;
                // A refusal must give its reason, whichever byte caused it.
                EXPECT_FALSE(error.empty());
                continue;
            }
            // More entries than capacity would leave a negative number of empty slots when the
            // table is written.
            EXPECT_LE(t.scoreList.size(), size_t(t.scoreList.capacity()));
            HighScores again;
            // Whatever was accepted must survive a full round trip, so damage cannot produce a
            // table that the game could load but not save.
            ASSERT_TRUE(DecodeHighScores(EncodeHighScores(t), again, error)) << at << ": " << error;
            EXPECT_EQ(Entries(again), Entries(t)) << at;
        }
    }
    // Makes sure the loop really met refusals, and did not pass because every change was accepted.
    EXPECT_GT(unreadable, 0u);
    // The first span is the header id, which comes after the type byte and the root id. The spans
    // leave out lengths, ids and record types, where a changed byte may well break the structure.
    struct Span {
        size_t from, to;  // [from, to)
    } valueBytes[] = {{5, 9},         {0x18F, 0x193}, {0x1FD, 0x203}, {0x209, 0x21E},
                      {0x21E, 0x226}, {0x235, 0x23A}, {0x240, 0x252}, {0x252, 0x25A}};
    for (const Span& s : valueBytes) {
        for (size_t at = s.from; at < s.to; ++at) {
            std::string bad = good;
            // Flipping the top bit turns plain ASCII text into bytes that are not UTF-8, and the
            // top byte of a score into a negative number. Both must still read as two entries.
            bad[at] = char(bad[at] ^ 0x80);
            HighScores t;
            std::string error;
            EXPECT_TRUE(DecodeHighScores(bad, t, error)) << at << ": " << error;
            EXPECT_EQ(t.scoreList.size(), 2u) << at;
        }
    }
}

TEST(HighScoresFile, NullRunsCostNoMemoryPerSlot) {
    // The largest array the reader takes, covered by one five-byte run: no slot is stored.
    Writer w;
    // The array itself is the root. That is no score table, so the stream goes to the record
    // reader and not to DecodeHighScores.
    w.Header(4);
    w.Array(4, 65536, MemberType{});
    // The run matches the array length exactly; one more would be refused as running past the end.
    w.Nulls(65536);
    w.End();
    Graph g;
    std::string error;
    ASSERT_TRUE(nrbf::Read(w.bytes(), g, error)) << error;
    ASSERT_EQ(g.arrays.size(), 1u);
    // The length is kept as a number, so the empty slots are still known although none is stored.
    EXPECT_EQ(g.arrays[0].length, 65536);
    EXPECT_TRUE(g.arrays[0].slots.empty());
}

}  // namespace
}  // namespace mh
