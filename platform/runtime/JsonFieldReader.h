#pragma once
// Reads field values from a JSON object (the loader behind data assets, templates and scenes). Every
// finding becomes one line "<file>: <field path>: <what is wrong>".

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Limits.h"

namespace mh {

// Numbers from JSON for the engine's float and int fields. JSON numbers are doubles or 64-bit integers;
// narrowed unchecked, 1e39 becomes an infinite float and 1e300 an undefined conversion, and an
// infinite size, scale or position poisons the physics and the drawing that use it. Every loader narrows
// through these.
namespace json_numbers {
inline constexpr double kMaxMagnitude = kMaxJsonMagnitude;  // platform/runtime/Limits.h
// The number as a float, or nothing when it is no number, not finite or beyond kMaxMagnitude.
std::optional<float> ToFloat(const nlohmann::json& j);
// A whole number (an integer, or a float without a fraction) that fits an int, or nothing.
std::optional<int> ToInt(const nlohmann::json& j);
}  // namespace json_numbers

class JsonFieldReader final : public FieldVisitor {
public:
    // fieldPath is where the object sits in the file ("components[2].fields"), for the messages.
    JsonFieldReader(std::string file, const nlohmann::json& object, std::string fieldPath = {});

    // Entity references resolve through this; without it they are reported as not allowed here.
    std::function<Entity*(std::string_view path)> entityResolver;
    // Report fields present in the file that the class never asked for.
    void CheckUnknownFields();

    const std::vector<std::string>& Errors() const { return errors_; }

    bool Has(std::string_view name) const override;
    void ReportError(std::string_view name, std::string_view message) override;
    void Visit(std::string_view name, bool& value) override;
    void Visit(std::string_view name, int& value) override;
    void Visit(std::string_view name, long long& value) override;
    void Visit(std::string_view name, float& value) override;
    void Visit(std::string_view name, double& value) override;
    void Visit(std::string_view name, std::string& value) override;
    bool VisitText(std::string_view name, std::string& value) override;
    void VisitNumbers(std::string_view name, float* values, size_t minCount, size_t maxCount) override;
    void VisitIntegers(std::string_view name, int* values, size_t minCount, size_t maxCount) override;
    void VisitColor(std::string_view name, Color& value) override;
    void VisitEnum(std::string_view name, int& index, std::span<const char* const> names) override;
    bool BeginObject(std::string_view name) override;
    void EndObject() override;
    bool BeginList(std::string_view name, size_t& count) override;
    void BeginElement(size_t index) override;
    void EndElement() override;
    void EndList() override;
    bool IsNull(std::string_view name) const override;
    Entity* ResolveEntity(std::string_view name, std::string_view path) override;

private:
    struct Frame {
        const nlohmann::json* node;
        std::string path;
        // The members asked for (IsNull counts as a visit); objects are small, so a list does.
        mutable std::vector<const nlohmann::json*> visited;
    };
    void MarkVisited(const nlohmann::json* member) const;
    const nlohmann::json* Get(std::string_view name);
    const nlohmann::json* Peek(std::string_view name) const;
    std::string PathOf(std::string_view name) const;
    void Unknown(Frame& frame);
    // A number that fits a float, or false with the finding recorded.
    bool ReadFloat(const nlohmann::json& j, float& out, std::string_view name);

    std::string file_;
    std::vector<Frame> stack_;
    std::vector<std::string> errors_;
};

}  // namespace mh
