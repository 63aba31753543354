#pragma once
// Authored field values. A component class or data asset lists its fields once:
//
//   void Fields(FieldVisitor& v) override {
//       v("moveSpeed", moveSpeed);          // numbers, booleans, strings, enums, vectors, colours
//       v("weaponList", weaponList);        // lists of any of these, and nested records with Fields()
//       v("ammoDetails", ammoDetails);      // const AmmoDetailsSO*: an asset, written as its path
//       v("doorSound", doorSound);          // AssetRef<const SoundEffectSO>: the same, loaded where used
//       v("shootPosition", shootPosition);  // Entity* or SomeComponent*: a path inside the same template
//   }
//
// and every loader (templates, scenes, data assets) reads it through this one list. A field absent from
// the file keeps the value the class gave it. Values of the wrong type, unknown names and missing assets
// are reported with the file and the field's path, and the value is left as it was.
//
// Enumerations name their values through an ADL-found table:
//   inline std::span<const EnumName<AimDirection>> EnumNames(AimDirection*) { static const ... ; return t; }

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Math.h"

namespace mh {

class Entity;
class Component;

template <class E>
struct EnumName {
    E value;
    const char* name;
};

// Looks up the name of an enumeration value; "" if the table lacks it.
template <class E>
std::string_view EnumToString(E value) {
    for (const auto& e : EnumNames(static_cast<E*>(nullptr)))
        if (e.value == value) return e.name;
    return {};
}

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    template <class T>
    void operator()(std::string_view name, T& value);

    // True when the source holds this field (an absent field keeps its default).
    virtual bool Has(std::string_view name) const = 0;
    // Records a finding about the field (for checks a class makes of its own values).
    virtual void ReportError(std::string_view name, std::string_view message) = 0;

    // The primitives every value is built from. An empty name means the value the cursor is on
    // (a list element).
    virtual void Visit(std::string_view name, bool& value) = 0;
    virtual void Visit(std::string_view name, int& value) = 0;
    virtual void Visit(std::string_view name, long long& value) = 0;
    virtual void Visit(std::string_view name, float& value) = 0;
    virtual void Visit(std::string_view name, double& value) = 0;
    virtual void Visit(std::string_view name, std::string& value) = 0;
    // A string that names something (an asset path, an entity path): false, with the finding recorded,
    // when the value is not a string, so a wrong value never names the template's root by accident.
    virtual bool VisitText(std::string_view name, std::string& value) {
        Visit(name, value);
        return true;
    }
    // A fixed-length array of numbers: [x, y], [x, y, z]. Missing trailing values keep their defaults.
    virtual void VisitNumbers(std::string_view name, float* values, size_t minCount, size_t maxCount) = 0;
    virtual void VisitIntegers(std::string_view name, int* values, size_t minCount, size_t maxCount) = 0;
    // [r, g, b], [r, g, b, a] with channels 0 … 1, or "#rrggbb" / "#rrggbbaa".
    virtual void VisitColor(std::string_view name, Color& value) = 0;
    // An enumeration value written as one of the names; value is its index in names.
    virtual void VisitEnum(std::string_view name, int& index, std::span<const char* const> names) = 0;

    // Nested records and lists move the cursor; each Begin that returns true is matched by an End.
    virtual bool BeginObject(std::string_view name) = 0;
    virtual void EndObject() = 0;
    virtual bool BeginList(std::string_view name, size_t& count) = 0;
    virtual void BeginElement(size_t index) = 0;
    virtual void EndElement() = 0;
    virtual void EndList() = 0;
    // True when the field (or, with an empty name, the current value) is JSON null or absent.
    virtual bool IsNull(std::string_view name) const = 0;

    // References inside the same template or scene: the entity at a path from the template's root ("" is
    // the root). Null when the path names nothing (the reader reports it).
    virtual Entity* ResolveEntity(std::string_view name, std::string_view path) = 0;

    // Assets: the path is read as a string and loaded through the asset database.
    template <class A>
    void VisitAsset(std::string_view name, A*& asset);

private:
    template <class C>
    void VisitComponentRef(std::string_view name, C*& component);
    Component* FindComponentOnEntity(std::string_view name, Entity* entity, std::string_view typeName,
                                     bool (*isT)(Component*));
};

namespace detail {
template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) {
    t.Fields(v);
};
// A value type that reads itself from the field (AssetRef: a path kept for later).
template <class T>
concept VisitsItself = requires(T& t, FieldVisitor& v, std::string_view name) {
    t.VisitField(v, name);
};
template <class T>
concept HasEnumNames = std::is_enum_v<T> && requires {
    EnumNames(static_cast<T*>(nullptr));
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};
}  // namespace detail

template <class A>
void FieldVisitor::VisitAsset(std::string_view name, A*& asset) {
    if (!Has(name) && !name.empty()) return;
    if (IsNull(name)) {
        asset = nullptr;
        return;
    }
    std::string path;
    if (!VisitText(name, path)) return;
    if (path.empty()) {
        asset = nullptr;
        return;
    }
    using Bare = std::remove_const_t<A>;
    // A file that is not there is said once, here, where the field that wants it is known.
    std::string missing;
    Bare* loaded = Assets::LoadMutable<Bare>(path, &missing);
    if (!loaded) {
        ReportError(name, "asset " + path + " " + (missing.empty() ? "is missing or damaged" : missing));
        return;
    }
    asset = loaded;
}

template <class C>
void FieldVisitor::VisitComponentRef(std::string_view name, C*& component) {
    if (!Has(name) && !name.empty()) return;
    if (IsNull(name)) {
        component = nullptr;
        return;
    }
    std::string ref;
    if (!VisitText(name, ref)) return;
    // "Path/To/Child" or "Path/To/Child#TypeName"; the type defaults to the field's class.
    std::string_view path = ref, typeName;
    if (auto hash = ref.find('#'); hash != std::string::npos) {
        path = std::string_view(ref).substr(0, hash);
        typeName = std::string_view(ref).substr(hash + 1);
    }
    Entity* e = ResolveEntity(name, path);
    if (!e) return;
    Component* c =
        FindComponentOnEntity(name, e, typeName, [](Component* x) { return dynamic_cast<C*>(x) != nullptr; });
    if (c) component = dynamic_cast<C*>(c);
}

template <class T>
void FieldVisitor::operator()(std::string_view name, T& value) {
    if (!name.empty() && !Has(name)) return;
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, long long> ||
                  std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
        Visit(name, value);
    } else if constexpr (std::is_same_v<T, long> || std::is_same_v<T, int64_t>) {
        long long v = value;
        Visit(name, v);
        value = T(v);
    } else if constexpr (std::is_same_v<T, Vector2>) {
        VisitNumbers(name, &value.x, 2, 2);
    } else if constexpr (std::is_same_v<T, Vector3>) {
        VisitNumbers(name, &value.x, 2, 3);
    } else if constexpr (std::is_same_v<T, Rect>) {
        VisitNumbers(name, &value.x, 4, 4);
    } else if constexpr (std::is_same_v<T, Vector2Int>) {
        VisitIntegers(name, &value.x, 2, 2);
    } else if constexpr (std::is_same_v<T, Vector3Int>) {
        VisitIntegers(name, &value.x, 2, 3);
    } else if constexpr (std::is_same_v<T, Color>) {
        VisitColor(name, value);
    } else if constexpr (detail::HasEnumNames<T>) {
        auto table = EnumNames(static_cast<T*>(nullptr));
        std::vector<const char*> names;
        int index = -1;
        for (size_t i = 0; i < table.size(); ++i) {
            names.push_back(table[i].name);
            if (table[i].value == value) index = int(i);
        }
        VisitEnum(name, index, names);
        if (index >= 0 && size_t(index) < table.size()) value = table[size_t(index)].value;
    } else if constexpr (detail::IsVector<T>::value) {
        size_t count = 0;
        if (BeginList(name, count)) {
            value.clear();
            value.resize(count);
            for (size_t i = 0; i < count; ++i) {
                BeginElement(i);
                (*this)(std::string_view{}, value[i]);
                EndElement();
            }
            EndList();
        }
    } else if constexpr (std::is_pointer_v<T>) {
        using P = std::remove_pointer_t<T>;
        if constexpr (std::is_same_v<std::remove_const_t<P>, Entity>) {
            if (IsNull(name)) {
                value = nullptr;
                return;
            }
            std::string path;
            if (!VisitText(name, path)) return;
            if (Entity* e = ResolveEntity(name, path)) value = e;
        } else if constexpr (std::is_base_of_v<Component, P>) {
            VisitComponentRef(name, value);
        } else {
            VisitAsset(name, value);
        }
    } else if constexpr (detail::VisitsItself<T>) {
        value.VisitField(*this, name);
    } else if constexpr (detail::HasFields<T>) {
        if (BeginObject(name)) {
            value.Fields(*this);
            EndObject();
        }
    } else {
        static_assert(sizeof(T) == 0, "no way to visit this field type");
    }
}

}  // namespace mh
