#pragma once
// Names of the 32 physics layers. Templates may write a layer as its number or its name.

#include <array>
#include <string>
#include <string_view>

namespace mh {

class Layers {
public:
    // -1 when no layer has the name.
    static int NameToLayer(std::string_view name);
    static std::string_view LayerToName(int layer);
    static void SetName(int layer, std::string name);
};

}  // namespace mh
