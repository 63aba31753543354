#pragma once
// The component classes that templates and scenes may name. Each class registers once, under its type
// name, with a factory and, optionally, operations callable by name (delayed calls, interface buttons).
// Registration lists live in one place per subsystem (see app/GameTypes.cpp), so it is always clear what
// is registered and in which order.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace mh {

class Component;

struct ComponentInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::map<std::string, std::function<void(Component&)>, std::less<>> operations;
    // Whether a Component* can be seen as this class (for typed references in templates).
    std::function<bool(Component&)> isInstance;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    // Registers T under name. Registering the same class under the same name again is harmless;
    // a name already taken by another class is a programming error and aborts.
    template <class T>
    ComponentRegistry& Register(std::string name) {
        ComponentInfo info;
        info.name = std::move(name);
        info.type = typeid(T);
        info.create = [] { return std::unique_ptr<Component>(new T()); };
        info.isInstance = [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; };
        last_ = Add(std::move(info));
        return *this;
    }
    // Adds an operation to the class registered last.
    template <class T>
    ComponentRegistry& Operation(std::string name, void (T::*fn)()) {
        last_->operations[std::move(name)] = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
        return *this;
    }
    // An older name that stored files may still use.
    void Alias(std::string oldName, std::string_view currentName);

    const ComponentInfo* Find(std::string_view name) const;
    const ComponentInfo* Find(std::type_index type) const;

private:
    ComponentInfo* Add(ComponentInfo info);
    std::map<std::string, ComponentInfo, std::less<>> byName_;
    std::map<std::string, std::string, std::less<>> aliases_;
    std::map<std::type_index, ComponentInfo*> byType_;
    ComponentInfo* last_ = nullptr;
};

}  // namespace mh
