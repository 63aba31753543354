/*
 * Translates the score table to and from its serialized object graph, and moves those bytes to and
 * from disk. Writing emits the records in a fixed order under ids worked out beforehand, then
 * replaces the file in one step. Reading collects the bytes up to a size limit, parses them into a
 * Graph, and walks from the root down to each string, checking every object before using it.
 * Results are built in local tables and moved to the caller at the end, so a failure leaves the
 * caller's table untouched.
 */
#include "ui/HighScoresFile.h"

#include <fstream>

#include "platform/persistence/DataFolder.h"
#include "platform/persistence/Nrbf.h"

namespace mh {

namespace {

using nrbf::BinaryType;
using nrbf::ClassInfo;
using nrbf::Graph;
using nrbf::MemberType;
using nrbf::Object;
using nrbf::PrimitiveType;
using nrbf::Value;

// The reader compares a list's class name with this prefix alone, so the element type and library
// named after it may differ from ours; the entries themselves are checked one by one.
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";

// The ids the canonical stream uses: the root, its library, the list, its array, then the Scores and the
// strings.
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kListId = 3;
constexpr int32_t kArrayId = 4;
constexpr int32_t kFirstScoreId = 5;

// The element type is qualified by its library, so the name ends in "[[Score, <library>]]" and
// changes with the table's libraryName.
std::string ListClassName(std::string_view library) {
    std::string name(kListPrefix);
    name += "Score, ";
    name += library;
    name += "]]";
    return name;
}

// Writers may put the classes in a namespace ("Game.HighScores"): the part after the last '.' counts.
std::string_view BaseName(std::string_view name) {
    // "Game.HighScores" gives "HighScores", and a name without a dot is returned whole.
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// A null object is simply not a match, so callers can pass the result of a lookup without testing
// it first.
bool IsClass(const Graph& g, const Object* o, std::string_view baseName) {
    return o && o->kind == Object::Kind::Class && BaseName(g.ClassOf(*o).name) == baseName;
}

// A string member: absent or null reads as null; anything but a string is a fault.
bool ReadString(const Graph& g, const Object& score, std::string_view member, std::optional<std::string>& out,
                std::string& error) {
    const Value* v = g.Member(score, member);
    if (!v || v->isNull()) {
        out.reset();
        return true;
    }
    const Object* s = g.Target(*v);
    if (!s || s->kind != Object::Kind::String) {
        error = "a Score's " + std::string(member) + " is not a string";
        return false;
    }
    out = std::string(g.TextOf(*s));
    return true;
}

}  // namespace

std::string HighScoresFilePath() {
    return DataFolder() + kHighScoresFileName;
}

std::string EncodeHighScores(const HighScores& table) {
    const ScoreList& list = table.scoreList;
    const int32_t n = int32_t(list.size());
    // Never below n, so the number of null slots written later cannot be negative: 5 entries with
    // a capacity of 8 leave 3 nulls.
    const int32_t capacity = std::max(list.capacity(), n);
    const std::string listName = ListClassName(table.libraryName);

    nrbf::Writer w;
    // The library name is counted three times because it occurs in its own record and twice inside
    // the list's class name, once as the root's member type and once in the list's class record.
    w.Reserve(600 + table.libraryName.size() * 3 + size_t(n) * 64);
    w.Header(kRootId);
    w.Library(kLibraryId, table.libraryName);

    ClassInfo root{"HighScores", kLibraryId, {"scoreList"}, {MemberType::SystemClass(listName)}};
    w.Class(kRootId, root);
    // The values of an object follow its class record in the order the members were named. The
    // root has one, a reference to the list that is written next.
    w.Reference(kListId);

    ClassInfo listInfo{listName,
                       0,
                       {"_items", "_size", "_version"},
                       {MemberType::Class("Score[]", kLibraryId), MemberType::Primitive(PrimitiveType::Int32),
                        MemberType::Primitive(PrimitiveType::Int32)}};
    w.Class(kListId, listInfo);
    w.Reference(kArrayId);
    // The count and version must follow the array reference, matching _items, _size and _version
    // above.
    w.Int32(n);
    w.Int32(list.version());

    // The array holds references to Scores that are written after it, which is why their ids have
    // to be known here: entry k is kFirstScoreId + k.
    w.Array(kArrayId, capacity, MemberType::Class("Score", kLibraryId));
    for (int32_t k = 0; k < n; ++k)
        w.Reference(kFirstScoreId + k);
    w.Nulls(capacity - n);

    ClassInfo scoreInfo{
        "Score",
        kLibraryId,
        {"playerName", "levelDescription", "playerScore"},
        {MemberType::String(), MemberType::String(), MemberType::Primitive(PrimitiveType::Int64)}};
    // Strings are numbered after the last Score: with 3 entries the Scores take ids 5 to 7 and the
    // first string gets 8. A null string uses up no id.
    int32_t nextString = kFirstScoreId + n;
    auto text = [&](const std::optional<std::string>& s) {
        if (s)
            w.String(nextString++, *s);
        else
            w.Null();
    };
    for (int32_t k = 0; k < n; ++k) {
        const Score& score = list[size_t(k)];
        // The first Score has to come first, since the later records name its id to reuse its
        // class description.
        if (k == 0)
            w.Class(kFirstScoreId, scoreInfo);
        else
            w.ClassWithId(kFirstScoreId + k, kFirstScoreId);
        text(score.playerName);
        text(score.levelDescription);
        w.Int64(score.playerScore);
    }
    w.End();
    return w.Take();
}

bool DecodeHighScores(std::string_view bytes, HighScores& out, std::string& error) {
    Graph g;
    if (!nrbf::Read(bytes, g, error)) return false;

    // Each step down root -> list -> array -> Score -> string accepts one kind of record only, so a
    // reference back up the graph (or anywhere else unexpected) is a fault, never a loop.
    const Object* root = g.Root();
    if (!IsClass(g, root, "HighScores")) {
        error = "the root object is not a HighScores";
        return false;
    }
    const Value* listValue = g.Member(*root, "scoreList");
    const Object* list = listValue ? g.Target(*listValue) : nullptr;
    // The kind is tested before the class name is asked for, so ClassOf is applied to class
    // objects alone.
    if (!list || list->kind != Object::Kind::Class || !g.ClassOf(*list).name.starts_with(kListPrefix)) {
        error = "scoreList is not a List of Score";
        return false;
    }
    const Value* itemsValue = g.Member(*list, "_items");
    const Value* sizeValue = g.Member(*list, "_size");
    const Value* versionValue = g.Member(*list, "_version");
    if (!itemsValue || !sizeValue) {
        error = "the list lacks its _items or _size";
        return false;
    }
    std::optional<int32_t> size = sizeValue->AsInt32();
    if (!size) {
        error = "the list's _size is not an Int32";
        return false;
    }
    const Object* items = g.Target(*itemsValue);
    const nrbf::ArrayInfo* array = nullptr;
    // A null _items is accepted as an array of length 0, which then allows no _size but 0.
    if (items) {
        if (items->kind != Object::Kind::Array) {
            error = "the list's _items is not an array";
            return false;
        }
        array = &g.ArrayOf(*items);
        BinaryType t = array->itemType.binaryType;
        // Scores are objects, so an array of primitives cannot hold them; it is refused even when
        // _size is 0.
        if (t == BinaryType::Primitive || t == BinaryType::PrimitiveArray) {
            error = "the list's _items holds primitives";
            return false;
        }
    } else if (!itemsValue->isNull()) {
        error = "the list's _items is not an array";
        return false;
    }
    const int32_t length = array ? array->length : 0;
    // The count must lie within the array: a _size of 3 fits 4 slots, 5 does not. Slots past _size
    // are not looked at.
    if (*size < 0 || *size > length) {
        error = "the list's _size " + std::to_string(*size) + " does not fit its array of " +
                std::to_string(length);
        return false;
    }

    std::vector<Score> scores;
    scores.reserve(size_t(*size));
    size_t slot = 0;  // walks the stored (non-null) slots, which come in slot order
    for (int32_t k = 0; k < *size; ++k) {
        // Because k only grows, slot never has to move back, and the whole list takes one pass. If
        // the stored slots are 0 and 2 and _size is 3, then k = 1 passes slot 0, meets index 2,
        // leaves score null, and the check below reports that entry 2 is not a Score.
        while (slot < array->slots.size() && array->slots[slot].index < k)
            ++slot;
        const Object* score = nullptr;
        if (slot < array->slots.size() && array->slots[slot].index == k)
            score = g.Target(array->slots[slot].value);
        if (!IsClass(g, score, "Score")) {
            error = "entry " + std::to_string(k + 1) + " is not a Score";
            return false;
        }
        Score s;
        if (!ReadString(g, *score, "playerName", s.playerName, error) ||
            !ReadString(g, *score, "levelDescription", s.levelDescription, error))
            return false;
        const Value* points = g.Member(*score, "playerScore");
        std::optional<int64_t> value = points ? points->AsInt64() : std::nullopt;
        if (!value) {
            error = "entry " + std::to_string(k + 1) + " has no Int64 playerScore";
            return false;
        }
        s.playerScore = *value;
        scores.push_back(std::move(s));
    }

    HighScores table;
    // A missing or wrongly typed version is no fault and reads as 0, unlike _items and _size,
    // without which the entries cannot be found.
    int32_t version = versionValue ? versionValue->AsInt32().value_or(0) : 0;
    // The array's length becomes the capacity, so writing the table back produces as many slots as
    // were read, as long as no insertion makes it grow.
    table.scoreList.Assign(std::move(scores), length, version);
    // If the root's library has no name in the graph, the table keeps kDefaultLibrary.
    if (const std::string* library = g.LibraryName(g.ClassOf(*root).libraryId)) table.libraryName = *library;
    out = std::move(table);
    return true;
}

HighScoresFileStatus ReadHighScoresFile(const std::filesystem::path& path, HighScores& out,
                                        std::string& error) {
    if (!FileExists(path)) return HighScoresFileStatus::Missing;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return HighScoresFileStatus::Unreadable;
    }
    std::string bytes;
    char chunk[16384];
    while (in) {
        in.read(chunk, sizeof chunk);
        // The last read usually comes up short and ends the loop, so its bytes are appended before
        // the stream is tested again. Checking the size after each chunk stops an oversized file
        // at most one chunk past the limit.
        bytes.append(chunk, size_t(in.gcount()));
        if (bytes.size() > kMaxHighScoresFileBytes) {
            error = "is larger than " + std::to_string(kMaxHighScoresFileBytes) + " bytes";
            return HighScoresFileStatus::Unreadable;
        }
    }
    // Reaching the end also sets the stream's fail flag, so bad() is what tells a real read error
    // from a normal finish.
    if (in.bad()) {
        error = "cannot be read";
        return HighScoresFileStatus::Unreadable;
    }
    HighScores table;
    if (!DecodeHighScores(bytes, table, error)) return HighScoresFileStatus::Unreadable;
    Normalize(table);
    out = std::move(table);
    return HighScoresFileStatus::Read;
}

bool WriteHighScoresFile(const std::filesystem::path& path, const HighScores& table, std::string& error) {
    return WriteFileAtomically(path, EncodeHighScores(table), error);
}

}  // namespace mh
