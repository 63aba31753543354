#pragma once
// MS-NRBF, the ".NET Remoting: Binary Format" stream that .NET's and Mono's BinaryFormatter read and write:
// a reader that decodes a whole stream into a graph of records, and a writer of the records one by one.
//
// Covered: the header, libraries, classes with member types (full, system and ClassWithId), strings,
// references, nulls and null runs, single-dimension object arrays (BinaryArray of kind Single, rank 1, and
// ArraySingleObject), primitive values raw or typed (MemberPrimitiveTyped), and the end record. That is
// every record an object graph of plain records, strings and generic lists needs. Not covered, and
// rejected by the reader: remoting calls, multi-dimensional, jagged and offset arrays, arrays of
// primitives or strings (ArraySinglePrimitive, ArraySingleString), records without member types
// (ClassWithMembers, SystemClassWithMembers), and the Char and Decimal primitives.
//
// The reader takes untrusted input. It never recurses (an explicit stack, at most ReadLimits::maxDepth
// records written in place inside each other), never allocates from a declared length (array slots are
// counted, and only the non-null ones are kept), checks every length against the bytes left before using
// it, and checks ids: each defined once, every reference and the root landing on a record of the stream,
// every library and class metadata defined before use. Memory and work stay linear in the input's size.
// What the objects mean (which class sits where) is the caller's to check: Graph::Target hands out
// records, and each step down the caller's own object graph checks the kind and class it lands on.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mh::nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0x00,
    ClassWithId = 0x01,
    SystemClassWithMembers = 0x02,
    ClassWithMembers = 0x03,
    SystemClassWithMembersAndTypes = 0x04,
    ClassWithMembersAndTypes = 0x05,
    BinaryObjectString = 0x06,
    BinaryArray = 0x07,
    MemberPrimitiveTyped = 0x08,
    MemberReference = 0x09,
    ObjectNull = 0x0A,
    MessageEnd = 0x0B,
    BinaryLibrary = 0x0C,
    ObjectNullMultiple256 = 0x0D,
    ObjectNullMultiple = 0x0E,
    ArraySinglePrimitive = 0x0F,
    ArraySingleObject = 0x10,
    ArraySingleString = 0x11,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// How a member (or an array's items) is stored, with the extra type information the format carries.
struct MemberType {
    BinaryType binaryType = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive and PrimitiveArray
    std::string className;                          // SystemClass and Class
    int32_t libraryId = 0;                          // Class

    static MemberType Primitive(PrimitiveType p) { return {BinaryType::Primitive, p, {}, 0}; }
    static MemberType String() { return {BinaryType::String, PrimitiveType::None, {}, 0}; }
    static MemberType SystemClass(std::string name) {
        return {BinaryType::SystemClass, PrimitiveType::None, std::move(name), 0};
    }
    static MemberType Class(std::string name, int32_t library) {
        return {BinaryType::Class, PrimitiveType::None, std::move(name), library};
    }
};

// A class's name, members and library, shared by every object that names it through ClassWithId.
struct ClassInfo {
    std::string name;
    int32_t libraryId = 0;  // 0: the system library (SystemClassWithMembersAndTypes)
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;

    // The member's index, or -1. Members are matched by name: writers may order them as they like.
    int Find(std::string_view member) const;
};

// One member value or array slot.
class Value {
public:
    enum class Kind : uint8_t { Null, Primitive, Reference, Object };

    static Value Null() { return {}; }
    static Value Primitive(PrimitiveType type, uint64_t bits) { return {Kind::Primitive, type, bits}; }
    static Value Reference(int32_t id) {
        return {Kind::Reference, PrimitiveType::None, uint64_t(uint32_t(id))};
    }
    static Value Object(uint32_t index) { return {Kind::Object, PrimitiveType::None, index}; }

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    PrimitiveType primitive() const { return primitive_; }
    // The raw little-endian bits of a primitive, zero-extended.
    uint64_t bits() const { return data_; }
    // The value when it is a primitive of exactly that type.
    std::optional<int32_t> AsInt32() const;
    std::optional<int64_t> AsInt64() const;
    // A reference's target id.
    int32_t referenceId() const { return int32_t(uint32_t(data_)); }
    // A record written in place: its index in Graph::objects.
    uint32_t objectIndex() const { return uint32_t(data_); }

private:
    Value() = default;
    Value(Kind k, PrimitiveType p, uint64_t d) : data_(d), kind_(k), primitive_(p) {}
    uint64_t data_ = 0;
    Kind kind_ = Kind::Null;
    PrimitiveType primitive_ = PrimitiveType::None;
};

// A non-null array slot.
struct Slot {
    int64_t index = 0;
    Value value;
};

struct ArrayInfo {
    int32_t length = 0;
    MemberType itemType;
    std::vector<Slot> slots;  // the non-null slots, in slot order
};

// A class object, an array or a string.
struct Object {
    enum class Kind : uint8_t { Class, Array, String };
    Kind kind = Kind::Class;
    int32_t id = 0;
    // Class: the index in Graph::classes. Array: the index in Graph::arrays. String: unused.
    uint32_t info = 0;
    // Class: the first member value in Graph::values. String: the first byte in Graph::text.
    uint32_t first = 0;
    // Class: the number of members. String: the number of bytes.
    uint32_t count = 0;
};

struct Graph {
    int32_t rootId = 0;
    int32_t headerId = 0;
    std::vector<Object> objects;  // in the order they were read
    std::vector<ClassInfo> classes;
    std::vector<ArrayInfo> arrays;
    std::vector<Value> values;  // every class object's members, one block per object
    std::string text;           // every string's UTF-8 bytes, one after the other
    std::unordered_map<int32_t, std::string> libraries;
    // (object id, index in objects), sorted by id.
    std::vector<std::pair<int32_t, uint32_t>> ids;

    const Object* Find(int32_t id) const;
    const Object* Root() const { return Find(rootId); }
    // The record a value stands for: one written in place or the target of a reference. Null for nulls,
    // primitives and references to nothing.
    const Object* Target(const Value& value) const;

    const ClassInfo& ClassOf(const Object& o) const { return classes[o.info]; }
    const ArrayInfo& ArrayOf(const Object& o) const { return arrays[o.info]; }
    std::string_view TextOf(const Object& o) const { return std::string_view(text).substr(o.first, o.count); }
    std::span<const Value> MembersOf(const Object& o) const {
        return std::span<const Value>(values).subspan(o.first, o.count);
    }
    // The value of a class object's member by name, or null when the class has no such member.
    const Value* Member(const Object& o, std::string_view name) const;
    // The library's name, or null when the id was never defined (0, the system library, has none).
    const std::string* LibraryName(int32_t id) const;
};

struct ReadLimits {
    size_t maxMembers = 64;          // per class
    int32_t maxArrayLength = 65536;  // declared slots per array, even when null runs cover them
    size_t maxDepth = 8;             // records written in place inside each other
};

// Decodes the stream up to its MessageEnd (bytes after it are ignored). False, with the reason and the
// byte offset in error, for anything else.
bool Read(std::string_view bytes, Graph& out, std::string& error, const ReadLimits& limits = {});

// The text with every byte sequence that is not valid UTF-8 (stray bytes, overlong forms, surrogates,
// values past U+10FFFF, cut-off sequences) replaced by U+FFFD, as .NET's decoder does.
std::string ToValidUtf8(std::string_view text);
bool IsValidUtf8(std::string_view text);

// Appends records to a byte string. Each call writes one record (or one raw primitive value) exactly as
// the format lays it out; putting them in a meaningful order is the caller's work.
class Writer {
public:
    // SerializedStreamHeader, version 1.0.
    void Header(int32_t rootId, int32_t headerId = -1);
    void Library(int32_t id, std::string_view name);
    // ClassWithMembersAndTypes, or SystemClassWithMembersAndTypes for libraryId 0.
    void Class(int32_t id, const ClassInfo& info);
    void ClassWithId(int32_t id, int32_t metadataId);
    // BinaryObjectString; text that is not valid UTF-8 is written as ToValidUtf8 makes it.
    void String(int32_t id, std::string_view text);
    void Reference(int32_t id);
    void Null();
    // count nulls in a row in the shortest form: nothing, ObjectNull, ObjectNullMultiple256 or
    // ObjectNullMultiple.
    void Nulls(int64_t count);
    // BinaryArray of kind Single and rank 1.
    void Array(int32_t id, int32_t length, const MemberType& itemType);
    // Raw primitive values (a member declared Primitive).
    void Int32(int32_t value);
    void Int64(int64_t value);
    void End();
    // Bytes laid out by the caller (records this writer has no call for).
    void Append(std::string_view raw) { out_.append(raw); }

    const std::string& bytes() const { return out_; }
    std::string Take() { return std::move(out_); }
    void Reserve(size_t n) { out_.reserve(n); }

private:
    void Byte(uint8_t b) { out_.push_back(char(b)); }
    void LengthPrefixed(std::string_view text);
    void TypeInfo(const MemberType& type);
    std::string out_;
};

}  // namespace mh::nrbf
