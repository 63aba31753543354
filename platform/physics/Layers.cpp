/*
 * Maps layer numbers to names and back through one shared table that SetName can change.
 */
#include "platform/physics/Layers.h"

namespace mh {

namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = {"Default", "TransparentFX", "Ignore Raycast",
                                                "",        "Water",         "UI"};
    return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unfilled slots hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (Names()[size_t(i)] == name) return i;
    return -1;
}

// The view points into the table, so renaming that layer invalidates it.
std::string_view Layers::LayerToName(int layer) {
    return layer >= 0 && layer < 32 ? std::string_view(Names()[size_t(layer)]) : std::string_view{};
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) Names()[size_t(layer)] = std::move(name);
}

}  // namespace mh
