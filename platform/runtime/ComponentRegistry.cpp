/*
 * Keeps one record per registered name, plus an index by type that points into those records;
 * std::map never moves its elements, so the pointers stay valid as more are added.
 */
#include "platform/runtime/ComponentRegistry.h"

#include <cstdio>
#include <cstdlib>

namespace mh {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

ComponentInfo* ComponentRegistry::Add(ComponentInfo info) {
    if (auto it = byName_.find(info.name); it != byName_.end()) {
        if (it->second.type != info.type) {
            std::fprintf(stderr, "component name '%s' registered by two classes\n", info.name.c_str());
            std::abort();
        }
        // The first record stays, with its operations; the new one is dropped.
        return &it->second;
    }
    std::string key = info.name;
    auto [it, ok] = byName_.emplace(key, std::move(info));
    // A class added under two names is found by type under the later one.
    byType_[it->second.type] = &it->second;
    return &it->second;
}

void ComponentRegistry::Alias(std::string oldName, std::string_view currentName) {
    aliases_[std::move(oldName)] = std::string(currentName);
}

const ComponentInfo* ComponentRegistry::Find(std::string_view name) const {
    if (auto it = byName_.find(name); it != byName_.end()) return &it->second;
    // Registered names win over aliases, and an alias may lead to another alias.
    if (auto a = aliases_.find(name); a != aliases_.end()) return Find(a->second);
    return nullptr;
}

const ComponentInfo* ComponentRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

}  // namespace mh
