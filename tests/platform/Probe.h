#pragma once
// A component that writes every hook it hears into one shared list, as "<frame> <entity>.<Hook>", and can
// be given extra work to do inside any hook. Lifecycle and routine tests compare the list against the
// sequence they expect.

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"

namespace mh::test {

class Probe : public Component {
public:
    // Where every probe writes; a test points it at its own list.
    static inline std::vector<std::string>* sink = nullptr;

    std::function<void(Probe&)> onStart, onUpdate, onFixedUpdate, onEnable, onDisable, onDestroy;

    void OnCreate() override { Note("OnCreate"); }
    void OnEnable() override {
        Note("OnEnable");
        if (onEnable) onEnable(*this);
    }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override {
        Note("FixedUpdate");
        if (onFixedUpdate) onFixedUpdate(*this);
    }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override {
        Note("OnDisable");
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }

    // Writes a line of the test's own, stamped like the hooks.
    void Note(const std::string& what) const {
        if (sink)
            sink->push_back(std::to_string(entity().world().time().frameCount) + " " + name() + "." + what);
    }
};

// The lines of calls that do not mention any of the left-out words.
inline std::vector<std::string> Without(const std::vector<std::string>& calls,
                                        std::initializer_list<const char*> leftOut) {
    std::vector<std::string> out;
    for (const auto& c : calls) {
        bool keep = true;
        for (const char* word : leftOut)
            keep = keep && c.find(word) == std::string::npos;
        if (keep) out.push_back(c);
    }
    return out;
}

}  // namespace mh::test
