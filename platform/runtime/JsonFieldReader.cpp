/*
 * Turns JSON values into C++ fields through a stack of frames, where the top frame is the object,
 * list or element in which names are looked up. The constructor pushes the root frame, a Begin
 * call that succeeds pushes another, and its End call must pop it. The value readers fetch members
 * through Get, which marks them as visited, and leave the target untouched when a member is
 * missing or wrong, so defaults set beforehand survive. Findings collect in errors_ instead of
 * stopping the read, so one pass can gather several. EndObject and CheckUnknownFields compare the
 * marks with the members present, so they must come after the reads.
 */
#include "platform/runtime/JsonFieldReader.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Component.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"

namespace mh {

using nlohmann::json;

namespace {
// Signed, unsigned and floating numbers are separate kinds in the library; all of them land in the
// default case.
const char* TypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "a number";
    }
}
}  // namespace

namespace json_numbers {

// The range is tested on the double, before narrowing: 1e9 passes, 2e9 gives nothing.
std::optional<float> ToFloat(const json& j) {
    if (!j.is_number()) return std::nullopt;
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > kMaxMagnitude) return std::nullopt;
    return float(d);
}

std::optional<int> ToInt(const json& j) {
    // Unsigned goes first because is_number_integer is also true for unsigned values. Read as
    // int64_t, 18446744073709551615 would wrap to -1 and pass for a valid int.
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        return u <= uint64_t(INT32_MAX) ? std::optional<int>(int(u)) : std::nullopt;
    }
    if (j.is_number_integer()) {
        int64_t i = j.get<int64_t>();
        return i >= INT32_MIN && i <= INT32_MAX ? std::optional<int>(int(i)) : std::nullopt;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // 3.0 gives 3 and 3.5 gives nothing. An infinity equals its own floor, but the range tests
        // stop it before the cast.
        return std::floor(d) == d && d >= INT32_MIN && d <= INT32_MAX ? std::optional<int>(int(d))
                                                                      : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace json_numbers

JsonFieldReader::JsonFieldReader(std::string file, const json& object, std::string fieldPath)
    : file_(std::move(file)) {
    // The frame keeps a pointer to the caller's object, which must therefore outlive the reader
    // and stay unchanged while it is read.
    stack_.push_back({&object, std::move(fieldPath), {}});
}

// An empty name stands for the current node itself. With base "components[2].fields", the name
// "speed" gives "components[2].fields.speed".
std::string JsonFieldReader::PathOf(std::string_view name) const {
    const std::string& base = stack_.back().path;
    if (name.empty()) return base.empty() ? "(value)" : base;
    return base.empty() ? std::string(name) : base + "." + std::string(name);
}

void JsonFieldReader::ReportError(std::string_view name, std::string_view message) {
    errors_.push_back(file_ + ": " + PathOf(name) + ": " + std::string(message));
}

// Looks up without marking. The empty name returns the current node, which is how a list element
// that is a plain number or string gets read. A named lookup in something other than an object
// counts as absent.
const json* JsonFieldReader::Peek(std::string_view name) const {
    const json* node = stack_.back().node;
    if (name.empty()) return node;
    if (!node->is_object()) return nullptr;
    auto it = node->find(name);
    return it == node->end() ? nullptr : &*it;
}

// Members are told apart by address, not by name, so Unknown can compare them directly with the
// nodes it walks over.
void JsonFieldReader::MarkVisited(const json* member) const {
    std::vector<const json*>& visited = stack_.back().visited;
    if (std::find(visited.begin(), visited.end(), member) == visited.end()) visited.push_back(member);
}

const json* JsonFieldReader::Get(std::string_view name) {
    const json* j = Peek(name);
    if (j && !name.empty()) MarkVisited(j);
    return j;
}

// Leaves no mark: a field that is only tested here and never read still ends up reported as
// unknown.
bool JsonFieldReader::Has(std::string_view name) const {
    return Peek(name) != nullptr;
}

bool JsonFieldReader::IsNull(std::string_view name) const {
    const json* j = Peek(name);
    // An authored null ("no template") is a value, not an unknown field.
    if (j && j->is_null() && !name.empty()) MarkVisited(j);
    // An absent field counts as null too; Has tells the two apart.
    return !j || j->is_null();
}

void JsonFieldReader::Visit(std::string_view name, bool& value) {
    const json* j = Get(name);
    if (!j) return;
    if (j->is_boolean()) {
        value = j->get<bool>();
    } else {
        ReportError(name, std::string("expected true or false, found ") + TypeName(*j));
    }
}

void JsonFieldReader::Visit(std::string_view name, int& value) {
    long long v = value;
    size_t before = errors_.size();
    Visit(name, v);
    // The long long overload reports its own findings, so a grown error list is the sign that it
    // failed. For an absent field v still holds the old value, and writing it back changes
    // nothing.
    if (errors_.size() != before) return;
    if (v < INT32_MIN || v > INT32_MAX) {
        ReportError(name, "whole number out of range");
        return;
    }
    value = int(v);
}

void JsonFieldReader::Visit(std::string_view name, long long& value) {
    const json* j = Get(name);
    if (!j) return;
    // Must precede the integer branch, which also accepts unsigned values and would wrap those
    // above INT64_MAX to negative ones.
    if (j->is_number_unsigned() && j->get<unsigned long long>() > uint64_t(INT64_MAX)) {
        ReportError(name, "whole number out of range");
        return;
    }
    if (j->is_number_integer()) {
        value = j->get<long long>();
    } else if (j->is_number_float() && std::floor(j->get<double>()) == j->get<double>()) {
        double d = j->get<double>();
        // The limit sits a little below 2^63 (about 9.223e18). An infinity also gets this far,
        // being equal to its own floor, and is refused here.
        if (std::fabs(d) >= 9.2e18) {  // beyond what a long long holds: converting would be undefined
            ReportError(name, "whole number out of range");
            return;
        }
        value = (long long)d;
    } else {
        ReportError(name, std::string("expected a whole number, found ") + TypeName(*j));
    }
}

void JsonFieldReader::Visit(std::string_view name, float& value) {
    const json* j = Get(name);
    if (!j) return;
    float v = 0;
    if (ReadFloat(*j, v, name)) value = v;
}

// Only finiteness is checked, not kMaxMagnitude: 1e12 is accepted here but refused for a float
// field.
void JsonFieldReader::Visit(std::string_view name, double& value) {
    const json* j = Get(name);
    if (!j) return;
    if (!j->is_number()) {
        ReportError(name, std::string("expected a number, found ") + TypeName(*j));
    } else if (!std::isfinite(j->get<double>())) {
        // JSON has no infinity, but a literal like 1e999 parses as one.
        ReportError(name, "number out of range");
    } else {
        value = j->get<double>();
    }
}

bool JsonFieldReader::ReadFloat(const json& j, float& out, std::string_view name) {
    if (!j.is_number()) {
        ReportError(name, std::string("expected a number, found ") + TypeName(j));
        return false;
    }
    std::optional<float> v = json_numbers::ToFloat(j);
    if (!v) {
        ReportError(name, "number out of range (at most " + std::to_string(json_numbers::kMaxMagnitude) +
                              " either way)");
        return false;
    }
    out = *v;
    return true;
}

void JsonFieldReader::Visit(std::string_view name, std::string& value) {
    const json* j = Get(name);
    if (!j) return;
    if (j->is_string()) {
        value = j->get<std::string>();
    } else {
        ReportError(name, std::string("expected a string, found ") + TypeName(*j));
    }
}

// True only when a string was stored. An absent field gives false without a finding, a wrong type
// gives false with one.
bool JsonFieldReader::VisitText(std::string_view name, std::string& value) {
    const json* j = Get(name);
    if (!j) return false;
    if (!j->is_string()) {
        ReportError(name, std::string("expected a string, found ") + TypeName(*j));
        return false;
    }
    value = j->get<std::string>();
    return true;
}

void JsonFieldReader::VisitNumbers(std::string_view name, float* values, size_t minCount, size_t maxCount) {
    const json* j = Get(name);
    if (!j) return;
    if (!j->is_array() || j->size() < minCount || j->size() > maxCount) {
        ReportError(name, "expected a list of " + std::to_string(minCount) +
                              (maxCount != minCount ? " to " + std::to_string(maxCount) : "") + " numbers");
        return;
    }
    for (auto& e : *j)
        if (!e.is_number()) {
            ReportError(name, "expected numbers only");
            return;
        }
    // Numbers are gathered here first, so a failure halfway leaves the caller's values as they
    // were. The buffer holds four, so maxCount must not exceed 4.
    float read[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < j->size(); ++i)
        if (!ReadFloat((*j)[i], read[i], name)) return;
    // Copies only as many as the list has; with a shorter list, the caller's remaining values
    // stay.
    std::copy_n(read, j->size(), values);
}

void JsonFieldReader::VisitIntegers(std::string_view name, int* values, size_t minCount, size_t maxCount) {
    const json* j = Get(name);
    if (!j) return;
    if (!j->is_array() || j->size() < minCount || j->size() > maxCount) {
        ReportError(name, "expected a list of " + std::to_string(minCount) +
                              (maxCount != minCount ? " to " + std::to_string(maxCount) : "") +
                              " whole numbers");
        return;
    }
    for (auto& e : *j)
        if (!json_numbers::ToInt(e)) {
            ReportError(name, "expected whole numbers from " + std::to_string(INT32_MIN) + " to " +
                                  std::to_string(INT32_MAX) + " only");
            return;
        }
    // Every element passed ToInt above, so each optional holds a value, and nothing is written
    // unless the whole list is good.
    for (size_t i = 0; i < j->size(); ++i)
        values[i] = *json_numbers::ToInt((*j)[i]);
}

void JsonFieldReader::VisitColor(std::string_view name, Color& value) {
    const json* j = Get(name);
    if (!j) return;
    if (j->is_string()) {
        // Parsed by hand: scanf's %x would take "#1 2 3" or "#12345g" for colours.
        std::string s = j->get<std::string>();
        unsigned channels[4] = {0, 0, 0, 255};
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        for (size_t i = 1; ok && i < s.size(); ++i) {
            char ch = s[i];
            int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                        : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                        : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                 : -1;
            ok = digit >= 0;
            // Two digits make one channel: an odd i starts it from 0, an even i multiplies by 16
            // and adds. In "#80ff00", i = 1 sets channel 0 to 8 and i = 2 makes it 8 * 16 + 0 =
            // 128. Starting from 0 also discards the preset alpha of 255 when "#rrggbbaa" supplies
            // its own.
            if (ok) channels[(i - 1) / 2] = (i % 2 ? 0 : channels[(i - 1) / 2] * 16) + unsigned(digit);
        }
        if (!ok) {
            ReportError(name, "expected a colour like \"#rrggbb\" or \"#rrggbbaa\"");
            return;
        }
        value = {channels[0] / 255.f, channels[1] / 255.f, channels[2] / 255.f, channels[3] / 255.f};
        return;
    }
    // The list form takes its numbers as they are, without dividing by 255. Three numbers give
    // alpha 1, whatever alpha the value had before.
    float c[4] = {value.r, value.g, value.b, 1.f};
    size_t before = errors_.size();
    VisitNumbers(name, c, 3, 4);
    if (errors_.size() == before) value = {c[0], c[1], c[2], c[3]};
}

// The match is exact, including case, and index becomes the position in names, so their order must
// agree with the numbering the caller expects.
void JsonFieldReader::VisitEnum(std::string_view name, int& index, std::span<const char* const> names) {
    const json* j = Get(name);
    if (!j) return;
    if (j->is_string()) {
        std::string s = j->get<std::string>();
        for (size_t i = 0; i < names.size(); ++i)
            if (s == names[i]) {
                index = int(i);
                return;
            }
        std::string allowed;
        for (auto* n : names)
            allowed += (allowed.empty() ? "" : ", ") + std::string(n);
        ReportError(name, "unknown value \"" + s + "\" (one of: " + allowed + ")");
    } else {
        ReportError(name, std::string("expected a name, found ") + TypeName(*j));
    }
}

// Absent and null both give false without a finding. EndObject may be called only after true,
// since otherwise it would pop the enclosing frame.
bool JsonFieldReader::BeginObject(std::string_view name) {
    const json* j = Get(name);
    if (!j || j->is_null()) return false;
    if (!j->is_object()) {
        ReportError(name, std::string("expected an object, found ") + TypeName(*j));
        return false;
    }
    stack_.push_back({j, PathOf(name), {}});
    return true;
}

void JsonFieldReader::EndObject() {
    // Checked before the pop, because the marks and the path go away with the frame.
    Unknown(stack_.back());
    stack_.pop_back();
}

bool JsonFieldReader::BeginList(std::string_view name, size_t& count) {
    const json* j = Get(name);
    if (!j || j->is_null()) return false;
    if (!j->is_array()) {
        ReportError(name, std::string("expected a list, found ") + TypeName(*j));
        return false;
    }
    count = j->size();
    stack_.push_back({j, PathOf(name), {}});
    return true;
}

// Needs the list's frame on top and an index below the count from BeginList; the index is not
// checked here. Element 2 of "items" gets the path "items[2]".
void JsonFieldReader::BeginElement(size_t index) {
    const json* list = stack_.back().node;
    stack_.push_back({&(*list)[index], stack_.back().path + "[" + std::to_string(index) + "]", {}});
}

// Does no unknown-field check. An element opened as an object with BeginObject("") gets one from
// EndObject, through the second frame pushed for the same node.
void JsonFieldReader::EndElement() {
    stack_.pop_back();
}
void JsonFieldReader::EndList() {
    stack_.pop_back();
}

Entity* JsonFieldReader::ResolveEntity(std::string_view name, std::string_view path) {
    if (!entityResolver) {
        ReportError(name, "references to entities are only allowed in templates and scenes");
        return nullptr;
    }
    Entity* e = entityResolver(path);
    if (!e) ReportError(name, "no entity at path \"" + std::string(path) + "\"");
    return e;
}

// Looks at one level only, since nested objects have frames of their own. The message is built
// from the given frame's path, because ReportError would use the top of the stack, which need not
// be this frame.
void JsonFieldReader::Unknown(Frame& frame) {
    if (!frame.node->is_object()) return;
    for (auto it = frame.node->begin(); it != frame.node->end(); ++it)
        if (std::find(frame.visited.begin(), frame.visited.end(), &*it) == frame.visited.end())
            errors_.push_back(file_ + ": " + (frame.path.empty() ? "" : frame.path + ".") + it.key() +
                              ": unknown field");
}

void JsonFieldReader::CheckUnknownFields() {
    Unknown(stack_.front());
}

// --- FieldVisitor helpers that need the full Component ------------------------------------------------

Component* FieldVisitor::FindComponentOnEntity(std::string_view name, Entity* entity,
                                               std::string_view typeName, bool (*isT)(Component*)) {
    // The first component that passes both tests wins. An empty typeName skips the name test, and
    // entity must not be null.
    for (auto& c : entity->components()) {
        if (!isT(c.get())) continue;
        if (!typeName.empty() && c->TypeName() != typeName) continue;
        return c.get();
    }
    ReportError(name, "entity \"" + entity->name() + "\" has no component of the referenced type" +
                          (typeName.empty() ? std::string() : " " + std::string(typeName)));
    return nullptr;
}

}  // namespace mh
