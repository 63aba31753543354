/*
 * Turns an MS-NRBF byte stream into a Graph of flat tables and writes the same kinds of record
 * back out. Read clears the Graph and runs a Decoder over the bytes. Its Run loop keeps an
 * explicit stack of half-read classes and arrays, so a nested record is completed before its
 * parent goes on. Objects refer to one another by index or id, and references are checked only at
 * the end, when the id table is sorted; Graph::Find relies on that order. Writer is the mirror
 * image: it appends records in the order it is called and leaves it to the caller to make that
 * order a valid stream.
 */
#include "platform/persistence/Nrbf.h"

#include <algorithm>

namespace mh::nrbf {

namespace {

// Bytes of a primitive written raw, or 0 for the types this reader does not take (Char is a UTF-8
// sequence of its own length, Decimal a string; Null and String are no raw values at all).
size_t PrimitiveSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        default:
            return 0;
    }
}

// Run this on a byte from the stream before casting it to PrimitiveType. Passing does not mean
// that a raw value can be read: PrimitiveSize still answers 0 for some of these codes.
bool IsPrimitiveCode(uint8_t code) {
    return code >= 1 && code <= 18 && code != 4;
}

// The length of the valid UTF-8 sequence starting at pos, or 0 when the bytes there are not one.
size_t Utf8SequenceLength(std::string_view s, size_t pos) {
    // The cast matters because char may be signed, which would make bytes from 0x80 up compare as
    // negative. The caller guarantees that pos is inside s.
    auto byte = [&](size_t i) { return uint8_t(s[i]); };
    uint8_t b0 = byte(pos);
    if (b0 < 0x80) return 1;
    size_t n;
    uint32_t cp = 0;
    // The lead byte gives the length and the top bits of the code point. C0 and C1 are left out
    // because they could only start overlong pairs, and bytes above F4 because they would pass
    // U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid, and the loop below may then
    // index without checking.
    if (s.size() - pos < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        uint8_t b = byte(pos + i);
        if ((b & 0xC0) != 0x80) return 0;
        // Six bits come from each following byte. E2 82 AC starts with 2, becomes 0x82 after the
        // second byte and 0x20AC after the third.
        cp = (cp << 6) | (b & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 has the right shape but decodes to 0,
    // and F4 90 80 80 decodes to 0x110000.
    bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (overlong || surrogate || cp > 0x10FFFF) return 0;
    return n;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Serves one Run. It holds a view of the input and references to the graph and the limits, so all
// three must outlive it. Records are remembered by index rather than by pointer, because the
// graph's vectors move when they grow.
class Decoder {
public:
    Decoder(std::string_view in, Graph& g, const ReadLimits& limits) : in_(in), g_(g), limits_(limits) {}

    bool Run();
    std::string error;

private:
    // The object whose members or slots are being read.
    struct Frame {
        uint32_t object = 0;
        bool isArray = false;
        uint32_t nextMember = 0;  // class
        int64_t nextSlot = 0;     // array: 64-bit, so null runs cannot overflow it
        int64_t length = 0;
    };
    // What a record in a value's place turned out to be.
    struct ValueRecord {
        Value value = Value::Null();
        int64_t nulls = -1;                 // a null record: how many slots it covers
        std::optional<uint32_t> newObject;  // a record written in place, whose values follow it
    };

    // Returns false so that a caller can fail and return in one statement. The offset reported is
    // where the current record began, not the byte at which reading stopped.
    bool Fail(std::string what) {
        error = what + " (at byte " + std::to_string(recordStart_) + ")";
        return false;
    }
    // Cannot wrap below zero, because the readers compare with Left before they advance pos_. Keep
    // that order in any new reader.
    size_t Left() const { return in_.size() - pos_; }
    bool Cut() { return Fail("the stream ends inside a record"); }

    bool U8(uint8_t& out) {
        if (Left() < 1) return Cut();
        out = uint8_t(in_[pos_++]);
        return true;
    }
    // Little-endian on any host, since the value is built by shifts from the highest byte down: 2A
    // 01 00 00 gives 0x12A, which is 298.
    bool I32(int32_t& out) {
        if (Left() < 4) return Cut();
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | uint8_t(in_[pos_ + size_t(i)]);
        pos_ += 4;
        out = int32_t(v);
        return true;
    }
    // Takes up to 8 bytes and fills the rest of out with zeros. There is no sign extension: an
    // Int16 of -1 arrives as 0xFFFF, so whoever interprets the bits must narrow them first.
    bool Raw(size_t n, uint64_t& out) {
        if (Left() < n) return Cut();
        uint64_t v = 0;
        for (size_t i = n; i-- > 0;)
            v = (v << 8) | uint8_t(in_[pos_ + i]);
        pos_ += n;
        out = v;
        return true;
    }
    bool LengthPrefixed(std::string_view& out);

    bool Header();
    bool Library();
    bool ObjectRecord(uint8_t type, uint32_t& index);
    bool ClassRecord(uint8_t type, uint32_t& index);
    bool TypeInfo(MemberType& type);
    bool Primitive(uint8_t code, Value& out);
    bool ReadValueRecord(bool inArray, ValueRecord& out);
    bool DefineId(int32_t id, uint32_t index, bool classRecord);
    bool Push(uint32_t index);
    bool CheckReferences();

    std::string_view in_;
    Graph& g_;
    const ReadLimits& limits_;
    size_t pos_ = 0;
    // Moved forward before a record's type byte is read, and used only to place error messages.
    size_t recordStart_ = 0;
    std::vector<Frame> stack_;
    // The stored number is an index into g_.classes, so many objects can share one ClassInfo.
    std::unordered_map<int32_t, uint32_t> metadata_;  // class object id -> its class info
};

// The length comes in groups of seven bits, lowest first, with the top bit set while more follow.
// AC 02 is 0x2C + (2 << 7) = 300. The result is a view into the input, not a copy.
bool Decoder::LengthPrefixed(std::string_view& out) {
    uint32_t length = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t b = 0;
        if (!U8(b)) return false;
        // Four bytes give 28 bits, so the fifth may add only three. The test also refuses a
        // continuation bit there, so no sixth byte is expected.
        if (i == 4 && b > 0x07) return Fail("a string length past 2^31 - 1");
        length |= uint32_t(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) break;
    }
    // Checked before the substr, which would otherwise quietly return a shorter text.
    if (length > Left()) return Fail("a string longer than the bytes left");
    out = in_.substr(pos_, length);
    pos_ += length;
    return true;
}

bool Decoder::Header() {
    recordStart_ = 0;
    uint8_t type = 0;
    int32_t major = 0, minor = 0;
    if (!U8(type)) return Cut();
    if (type != uint8_t(RecordType::SerializedStreamHeader)) return Fail("not an MS-NRBF stream");
    if (!I32(g_.rootId) || !I32(g_.headerId) || !I32(major) || !I32(minor)) return false;
    if (major != 1 || minor != 0)
        return Fail("format version " + std::to_string(major) + "." + std::to_string(minor) + ", not 1.0");
    // Only the sign can be judged here; whether the root id names a record is known once the whole
    // stream has been read.
    if (g_.rootId <= 0) return Fail("root id " + std::to_string(g_.rootId));
    return true;
}

// Library ids live in their own map, apart from object ids, so the same number may appear in both.
// A class that names a library must come after it.
bool Decoder::Library() {
    int32_t id = 0;
    std::string_view name;
    if (!I32(id) || !LengthPrefixed(name)) return false;
    if (id <= 0) return Fail("library id " + std::to_string(id));
    if (!g_.libraries.emplace(id, std::string(name)).second)
        return Fail("library " + std::to_string(id) + " defined twice");
    return true;
}

bool Decoder::DefineId(int32_t id, uint32_t index, bool classRecord) {
    // Negative ids are for class records that nothing references (value types in .NET's own streams).
    if (id == 0 || (id < 0 && !classRecord)) return Fail("object id " + std::to_string(id));
    // Duplicates are not looked for here. CheckReferences finds them after sorting, negative ids
    // included.
    g_.ids.emplace_back(id, index);
    return true;
}

// Reads what follows a binary type code; the caller must have set type.binaryType already.
bool Decoder::TypeInfo(MemberType& type) {
    switch (type.binaryType) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: {
            uint8_t code = 0;
            if (!U8(code)) return false;
            if (!IsPrimitiveCode(code)) return Fail("primitive type " + std::to_string(code));
            type.primitive = PrimitiveType(code);
            // A primitive member is later read raw, without a record type, so its size must be
            // known now. For a primitive array the code only describes the member, whose value
            // comes as a record of its own.
            if (type.binaryType == BinaryType::Primitive && PrimitiveSize(type.primitive) == 0)
                return Fail("a member of primitive type " + std::to_string(code) +
                            ", which is not supported");
            return true;
        }
        case BinaryType::SystemClass: {
            std::string_view name;
            if (!LengthPrefixed(name)) return false;
            type.className = name;
            return true;
        }
        case BinaryType::Class: {
            std::string_view name;
            if (!LengthPrefixed(name) || !I32(type.libraryId)) return false;
            if (!g_.libraries.count(type.libraryId))
                return Fail("library " + std::to_string(type.libraryId) + " used before it is defined");
            type.className = name;
            return true;
        }
        // The remaining binary types have no further information in the stream.
        default:
            return true;
    }
}

// Reads a class record up to, but not including, its member values. A ClassWithId borrows the
// description of an earlier class; the other two forms carry their own and add it to g_.classes.
bool Decoder::ClassRecord(uint8_t type, uint32_t& index) {
    int32_t id = 0;
    uint32_t info = 0;
    if (type == uint8_t(RecordType::ClassWithId)) {
        int32_t metadataId = 0;
        if (!I32(id) || !I32(metadataId)) return false;
        auto it = metadata_.find(metadataId);
        if (it == metadata_.end())
            return Fail("ClassWithId names class metadata " + std::to_string(metadataId) +
                        ", which comes nowhere before");
        info = it->second;
    } else {
        ClassInfo c;
        std::string_view name;
        int32_t count = 0;
        if (!I32(id) || !LengthPrefixed(name) || !I32(count)) return false;
        c.name = name;
        // Each member costs at least a name byte and a type byte.
        if (count < 0 || size_t(count) > limits_.maxMembers || size_t(count) * 2 > Left())
            return Fail("member count " + std::to_string(count));
        c.memberNames.resize(size_t(count));
        c.memberTypes.resize(size_t(count));
        for (auto& member : c.memberNames) {
            std::string_view n;
            if (!LengthPrefixed(n)) return false;
            member = n;
        }
        // The stream lists the type codes of all members first and their extra information
        // afterwards, hence two loops that cannot be merged.
        for (auto& t : c.memberTypes) {
            uint8_t code = 0;
            if (!U8(code)) return false;
            if (code > uint8_t(BinaryType::PrimitiveArray))
                return Fail("binary type " + std::to_string(code));
            t.binaryType = BinaryType(code);
        }
        for (auto& t : c.memberTypes)
            if (!TypeInfo(t)) return false;
        if (type == uint8_t(RecordType::ClassWithMembersAndTypes)) {
            if (!I32(c.libraryId)) return false;
            if (!g_.libraries.count(c.libraryId))
                return Fail("library " + std::to_string(c.libraryId) + " used before it is defined");
        }
        info = uint32_t(g_.classes.size());
        g_.classes.push_back(std::move(c));
    }
    index = uint32_t(g_.objects.size());
    if (!DefineId(id, index, true)) return false;
    // Only a record that carries the metadata itself can lend it (as .NET's reader has it).
    if (type != uint8_t(RecordType::ClassWithId)) metadata_.emplace(id, info);
    Object o;
    o.kind = Object::Kind::Class;
    o.id = id;
    o.info = info;
    // The whole run of values is set aside now, so a class's members stay contiguous even when
    // nested objects add their own. With 10 values present and 3 members, this object owns 10 to
    // 12 and the next class starts at 13. Run fills the places in later.
    o.first = uint32_t(g_.values.size());
    o.count = uint32_t(g_.classes[info].memberNames.size());
    g_.values.resize(g_.values.size() + o.count, Value::Null());
    g_.objects.push_back(o);
    return true;
}

// Adds the object and returns its index, but reads none of the values it contains. The caller must
// hand the index to Push, or those values would be taken for new records.
bool Decoder::ObjectRecord(uint8_t type, uint32_t& index) {
    switch (RecordType(type)) {
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
            return ClassRecord(type, index);
        case RecordType::BinaryObjectString: {
            int32_t id = 0;
            std::string_view text;
            if (!I32(id) || !LengthPrefixed(text)) return false;
            index = uint32_t(g_.objects.size());
            if (!DefineId(id, index, false)) return false;
            Object o;
            o.kind = Object::Kind::String;
            o.id = id;
            o.first = uint32_t(g_.text.size());
            if (IsValidUtf8(text))
                g_.text.append(text);
            else
                g_.text += ToValidUtf8(text);
            // Measured from the text actually stored, because a repaired string can be longer than
            // the one read.
            o.count = uint32_t(g_.text.size() - o.first);
            g_.objects.push_back(o);
            return true;
        }
        case RecordType::BinaryArray:
        case RecordType::ArraySingleObject: {
            int32_t id = 0, length = 0;
            ArrayInfo a;
            if (!I32(id)) return false;
            if (RecordType(type) == RecordType::BinaryArray) {
                uint8_t kind = 0, item = 0;
                int32_t rank = 0;
                if (!U8(kind) || !I32(rank)) return false;
                // Only plain arrays are taken. Other kinds and ranks would need further fields
                // that this reader does not parse.
                if (kind != 0)
                    return Fail("array kind " + std::to_string(kind) + " (only single-dimension arrays)");
                if (rank != 1) return Fail("array rank " + std::to_string(rank));
                if (!I32(length) || !U8(item)) return false;
                if (item > uint8_t(BinaryType::PrimitiveArray))
                    return Fail("binary type " + std::to_string(item));
                a.itemType.binaryType = BinaryType(item);
                // Items of such an array would be raw values, while the loop in Run expects a
                // record for every slot or run of nulls.
                if (a.itemType.binaryType == BinaryType::Primitive) return Fail("an array of primitives");
                if (!TypeInfo(a.itemType)) return false;
            } else {
                if (!I32(length)) return false;
                a.itemType.binaryType = BinaryType::Object;
            }
            if (length < 0 || length > limits_.maxArrayLength)
                return Fail("array length " + std::to_string(length));
            // The length is only noted. Slots are added as values arrive, so a long array made
            // mostly of nulls takes little memory.
            a.length = length;
            index = uint32_t(g_.objects.size());
            if (!DefineId(id, index, false)) return false;
            Object o;
            o.kind = Object::Kind::Array;
            o.id = id;
            o.info = uint32_t(g_.arrays.size());
            g_.arrays.push_back(std::move(a));
            g_.objects.push_back(o);
            return true;
        }
        default:
            return Fail("record type " + std::to_string(type));
    }
}

bool Decoder::Primitive(uint8_t code, Value& out) {
    // The code may come straight from the stream, so it is tested before the cast. Unknown codes
    // and those without a raw size both end as 0.
    size_t size = IsPrimitiveCode(code) ? PrimitiveSize(PrimitiveType(code)) : 0;
    if (size == 0) return Fail("a value of primitive type " + std::to_string(code));
    uint64_t bits = 0;
    if (!Raw(size, bits)) return false;
    out = Value::Primitive(PrimitiveType(code), bits);
    return true;
}

// Reads the single record that stands in a value's place and reports it in one of three ways: a
// value, a count of nulls, or a value plus a new object whose contents the caller must read next.
bool Decoder::ReadValueRecord(bool inArray, ValueRecord& out) {
    for (;;) {
        recordStart_ = pos_;
        uint8_t type = 0;
        // Replaces the message U8 has just set with one that says what was missing.
        if (!U8(type)) return Fail("the stream ends while values are still owed");
        switch (RecordType(type)) {
            case RecordType::BinaryLibrary:
                if (!Library()) return false;
                continue;  // the value itself follows its library
            case RecordType::ObjectNull:
                out.nulls = 1;
                return true;
            case RecordType::ObjectNullMultiple256:
            case RecordType::ObjectNullMultiple: {
                // A member holds exactly one value, so a run would have no place to put the
                // others.
                if (!inArray) return Fail("a null run outside an array");
                if (RecordType(type) == RecordType::ObjectNullMultiple256) {
                    uint8_t n = 0;
                    if (!U8(n)) return false;
                    out.nulls = n;
                } else {
                    int32_t n = 0;
                    if (!I32(n)) return false;
                    if (n < 0) return Fail("null run of " + std::to_string(n));
                    out.nulls = n;
                }
                return true;
            }
            case RecordType::MemberReference: {
                int32_t id = 0;
                if (!I32(id)) return false;
                // The id is not looked up yet, since a reference may point forward to a record
                // still to come.
                if (id <= 0) return Fail("reference to id " + std::to_string(id));
                out.value = Value::Reference(id);
                return true;
            }
            case RecordType::MemberPrimitiveTyped: {
                uint8_t code = 0;
                return U8(code) && Primitive(code, out.value);
            }
            case RecordType::MessageEnd:
                return Fail("MessageEnd while values are still owed");
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::BinaryObjectString:
            case RecordType::BinaryArray:
            case RecordType::ArraySingleObject: {
                uint32_t index = 0;
                if (!ObjectRecord(type, index)) return false;
                out.value = Value::Object(index);
                out.newObject = index;
                return true;
            }
            default:
                return Fail("record type " + std::to_string(type) + " where a value belongs");
        }
    }
}

// Makes an object the one being read. Strings, classes without members and arrays of length 0 have
// nothing more to read, so they succeed without a frame. The stack stands in for recursion, and
// its limit keeps a deeply nested stream from growing it without bound.
bool Decoder::Push(uint32_t index) {
    const Object& o = g_.objects[index];
    Frame f;
    f.object = index;
    if (o.kind == Object::Kind::Class) {
        if (o.count == 0) return true;
    } else if (o.kind == Object::Kind::Array) {
        f.isArray = true;
        f.length = g_.arrays[o.info].length;
        if (f.length == 0) return true;
    } else {
        return true;
    }
    if (stack_.size() >= limits_.maxDepth)
        return Fail("records nested deeper than " + std::to_string(limits_.maxDepth));
    stack_.push_back(f);
    return true;
}

// Runs once, at MessageEnd. The sort must come first: it brings equal ids together for the
// duplicate search, and Graph::Find, used for the rest of the checks and by later callers, is a
// binary search.
bool Decoder::CheckReferences() {
    std::sort(g_.ids.begin(), g_.ids.end());
    auto twice = std::adjacent_find(g_.ids.begin(), g_.ids.end(),
                                    [](const auto& a, const auto& b) { return a.first == b.first; });
    if (twice != g_.ids.end()) {
        error = "object id " + std::to_string(twice->first) + " defined twice";
        return false;
    }
    auto dangling = [&](const Value& v) {
        return v.kind() == Value::Kind::Reference && !g_.Find(v.referenceId());
    };
    auto fail = [&](const Value& v) {
        error = "a reference to id " + std::to_string(v.referenceId()) + ", which names no record";
        return false;
    };
    // Every id must lead somewhere, in class members as well as array slots, or the whole stream
    // is refused.
    for (const Value& v : g_.values)
        if (dangling(v)) return fail(v);
    for (const ArrayInfo& a : g_.arrays)
        for (const Slot& s : a.slots)
            if (dangling(s.value)) return fail(s.value);
    if (!g_.Find(g_.rootId)) {
        error = "the root id " + std::to_string(g_.rootId) + " names no record";
        return false;
    }
    return true;
}

// The main loop. With an empty stack it takes a top-level record; otherwise it reads one more
// value for the innermost open object, which may open another on top of it.
bool Decoder::Run() {
    if (!Header()) return false;
    for (;;) {
        if (stack_.empty()) {
            recordStart_ = pos_;
            uint8_t type = 0;
            if (!U8(type)) return Fail("the stream ends without MessageEnd");
            switch (RecordType(type)) {
                case RecordType::MessageEnd:
                    // Reading stops here; bytes after MessageEnd are not looked at.
                    return CheckReferences();
                case RecordType::BinaryLibrary:
                    if (!Library()) return false;
                    continue;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySingleObject: {
                    uint32_t index = 0;
                    if (!ObjectRecord(type, index) || !Push(index)) return false;
                    continue;
                }
                default:
                    return Fail("record type " + std::to_string(type) + " between objects");
            }
        }
        // The frame is copied, and written back by index: reading a value may push another one.
        const size_t depth = stack_.size() - 1;
        Frame f = stack_[depth];
        // Usable only until a value record is read: a new object may make g_.objects grow and
        // leave this reference dangling. What is needed afterwards is copied out first.
        const Object& o = g_.objects[f.object];
        if (!f.isArray) {
            if (f.nextMember == o.count) {
                stack_.pop_back();
                continue;
            }
            const uint32_t valueIndex = o.first + f.nextMember;
            const MemberType& type = g_.classes[o.info].memberTypes[f.nextMember];
            // Counted before the value is read, so that when a nested object has been finished the
            // parent resumes at the following member.
            ++stack_[depth].nextMember;
            if (type.binaryType == BinaryType::Primitive) {
                recordStart_ = pos_;
                Value v = Value::Null();
                if (!Primitive(uint8_t(type.primitive), v)) return false;
                g_.values[valueIndex] = v;
                continue;
            }
            // The record is not compared with the member's declared type, so code using the graph
            // has to look at the value's kind.
            ValueRecord r;
            if (!ReadValueRecord(false, r)) return false;
            // Written by index because reading the record may have resized g_.values. A nested
            // object's values follow it in the stream, so it is pushed at once.
            g_.values[valueIndex] = r.value;
            if (r.newObject && !Push(*r.newObject)) return false;
            continue;
        }
        if (f.nextSlot == f.length) {
            stack_.pop_back();
            continue;
        }
        const uint32_t arrayIndex = o.info;
        ValueRecord r;
        if (!ReadValueRecord(true, r)) return false;
        if (r.nulls >= 0) {
            // With length 5 and nextSlot 3, a run of 2 fills the array exactly and a run of 3 is
            // refused.
            if (r.nulls > f.length - f.nextSlot) return Fail("a null run past the end of the array");
            stack_[depth].nextSlot += r.nulls;
            continue;
        }
        // Only slots that are not null are stored, with their positions in ascending order. Three
        // nulls followed by a reference leave a single entry, at position 3.
        g_.arrays[arrayIndex].slots.push_back({f.nextSlot, r.value});
        ++stack_[depth].nextSlot;
        if (r.newObject && !Push(*r.newObject)) return false;
    }
}

}  // namespace

// A linear search in which the first of equal names wins. The index fits memberTypes too, and is
// -1 when the name is absent.
int ClassInfo::Find(std::string_view member) const {
    for (size_t i = 0; i < memberNames.size(); ++i)
        if (memberNames[i] == member) return int(i);
    return -1;
}

// The type must match exactly: an Int64 gives nullopt even if its number would fit. Going through
// uint32_t keeps the low 32 bits, so 0xFFFFFFFF comes out as -1.
std::optional<int32_t> Value::AsInt32() const {
    if (kind_ != Kind::Primitive || primitive_ != PrimitiveType::Int32) return std::nullopt;
    return int32_t(uint32_t(data_));
}

std::optional<int64_t> Value::AsInt64() const {
    if (kind_ != Kind::Primitive || primitive_ != PrimitiveType::Int64) return std::nullopt;
    return int64_t(data_);
}

// Needs ids sorted. With (2, 0) and (5, 3), searching for 5 stops at the second pair and gives
// object 3; searching for 4 stops there too, but the id differs, so the answer is null.
const Object* Graph::Find(int32_t id) const {
    auto it = std::lower_bound(ids.begin(), ids.end(), std::pair<int32_t, uint32_t>(id, 0));
    return it == ids.end() || it->first != id ? nullptr : &objects[it->second];
}

// Lets callers treat an object written in place and a reference to one alike. Primitives and nulls
// give a null pointer.
const Object* Graph::Target(const Value& value) const {
    switch (value.kind()) {
        case Value::Kind::Reference:
            return Find(value.referenceId());
        case Value::Kind::Object:
            return value.objectIndex() < objects.size() ? &objects[value.objectIndex()] : nullptr;
        default:
            return nullptr;
    }
}

// A null pointer means that o is no class or has no such member; a member that is present but null
// gives a pointer to a null Value.
const Value* Graph::Member(const Object& o, std::string_view name) const {
    if (o.kind != Object::Kind::Class) return nullptr;
    int i = ClassOf(o).Find(name);
    return i < 0 ? nullptr : &values[o.first + uint32_t(i)];
}

const std::string* Graph::LibraryName(int32_t id) const {
    auto it = libraries.find(id);
    return it == libraries.end() ? nullptr : &it->second;
}

// On failure out is emptied again, so a caller cannot see half a graph. On success error is left
// as it was.
bool Read(std::string_view bytes, Graph& out, std::string& error, const ReadLimits& limits) {
    out = Graph{};
    // A guess from the file's size (a Score costs about 75 bytes and holds four records and three values)
    // saves regrowing while a real table is read; a crafted file only grows them as it goes.
    const size_t guess = std::min<size_t>(bytes.size() / 16, 4096);
    out.objects.reserve(guess);
    out.ids.reserve(guess);
    out.values.reserve(guess);
    out.text.reserve(std::min<size_t>(bytes.size(), 65536));
    Decoder d(bytes, out, limits);
    if (d.Run()) return true;
    error = std::move(d.error);
    out = Graph{};
    return false;
}

// Empty text is valid. The ASCII test merely spares a call for the commonest bytes.
bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (uint8_t(text[i]) < 0x80) {
            ++i;
            continue;
        }
        size_t n = Utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Puts one replacement of three bytes in for each byte that starts no valid sequence, then tries
// again at the next byte. E2 82 41 becomes two replacements and an A, 7 bytes in all.
std::string ToValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

// --- Writer ---------------------------------------------------------------------------------------------

void Writer::Int32(int32_t value) {
    // Lowest byte first, the order Decoder::I32 expects: 298 becomes 2A 01 00 00. The shifts are
    // done on an unsigned copy, so negative numbers are well defined.
    char b[4];
    uint32_t v = uint32_t(value);
    for (char& c : b) {
        c = char(v & 0xFF);
        v >>= 8;
    }
    out_.append(b, 4);
}

void Writer::Int64(int64_t value) {
    char b[8];
    uint64_t v = uint64_t(value);
    for (char& c : b) {
        c = char(v & 0xFF);
        v >>= 8;
    }
    out_.append(b, 8);
}

void Writer::LengthPrefixed(std::string_view text) {
    uint32_t n = uint32_t(text.size());
    // The body runs at least once, so an empty text still gets its length byte 0. For 300 it
    // writes AC, then 02. The text must be shorter than 2^31 bytes, or Decoder refuses the length.
    do {
        uint8_t b = n & 0x7F;
        n >>= 7;
        Byte(n ? b | 0x80 : b);
    } while (n);
    out_.append(text);
}

// Must be the first record. The trailing 1 and 0 are the format version Decoder::Header insists
// on, and it also wants a positive root id.
void Writer::Header(int32_t rootId, int32_t headerId) {
    Byte(uint8_t(RecordType::SerializedStreamHeader));
    Int32(rootId);
    Int32(headerId);
    Int32(1);
    Int32(0);
}

void Writer::Library(int32_t id, std::string_view name) {
    Byte(uint8_t(RecordType::BinaryLibrary));
    Int32(id);
    LengthPrefixed(name);
}

void Writer::TypeInfo(const MemberType& type) {
    switch (type.binaryType) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            Byte(uint8_t(type.primitive));
            break;
        case BinaryType::SystemClass:
            LengthPrefixed(type.className);
            break;
        case BinaryType::Class:
            LengthPrefixed(type.className);
            Int32(type.libraryId);
            break;
        default:
            break;
    }
}

// Writes the description only; the caller then writes the member values in the same order,
// primitives raw and the rest as records. The count comes from memberNames, so memberTypes must
// have the same size. A libraryId of 0 selects the record without a library; any other must
// already have been written with Library.
void Writer::Class(int32_t id, const ClassInfo& info) {
    Byte(uint8_t(info.libraryId != 0 ? RecordType::ClassWithMembersAndTypes
                                     : RecordType::SystemClassWithMembersAndTypes));
    Int32(id);
    LengthPrefixed(info.name);
    Int32(int32_t(info.memberNames.size()));
    for (const std::string& name : info.memberNames)
        LengthPrefixed(name);
    for (const MemberType& t : info.memberTypes)
        Byte(uint8_t(t.binaryType));
    for (const MemberType& t : info.memberTypes)
        TypeInfo(t);
    if (info.libraryId != 0) Int32(info.libraryId);
}

// The metadataId must be the id of an object written earlier with Class. The id of another
// ClassWithId will not do, since Decoder does not register those.
void Writer::ClassWithId(int32_t id, int32_t metadataId) {
    Byte(uint8_t(RecordType::ClassWithId));
    Int32(id);
    Int32(metadataId);
}

// Repairs the text before measuring it, so the length prefix matches the bytes that follow.
void Writer::String(int32_t id, std::string_view text) {
    Byte(uint8_t(RecordType::BinaryObjectString));
    Int32(id);
    if (IsValidUtf8(text))
        LengthPrefixed(text);
    else
        LengthPrefixed(ToValidUtf8(text));
}

void Writer::Reference(int32_t id) {
    Byte(uint8_t(RecordType::MemberReference));
    Int32(id);
}

void Writer::Null() {
    Byte(uint8_t(RecordType::ObjectNull));
}

// Chooses the shortest form: 1 null takes one byte, 2 to 255 take two, and more take five, split
// into runs if the count passes INT32_MAX. Zero or less writes nothing. Counts above 1 belong in
// arrays only.
void Writer::Nulls(int64_t count) {
    while (count > 0) {
        if (count == 1) {
            Null();
            return;
        }
        if (count <= 255) {
            Byte(uint8_t(RecordType::ObjectNullMultiple256));
            Byte(uint8_t(count));
            return;
        }
        int32_t run = count > INT32_MAX ? INT32_MAX : int32_t(count);
        Byte(uint8_t(RecordType::ObjectNullMultiple));
        Int32(run);
        count -= run;
    }
}

// The caller must follow this with values and null runs that cover exactly length slots. Decoder
// refuses Primitive as the item type.
void Writer::Array(int32_t id, int32_t length, const MemberType& itemType) {
    Byte(uint8_t(RecordType::BinaryArray));
    Int32(id);
    Byte(0);  // Single
    Int32(1);
    Int32(length);
    Byte(uint8_t(itemType.binaryType));
    TypeInfo(itemType);
}

// Write this only when every open class and array has all its values, since Decoder rejects a
// MessageEnd while some are owed.
void Writer::End() {
    Byte(uint8_t(RecordType::MessageEnd));
}

}  // namespace mh::nrbf
