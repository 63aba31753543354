#pragma once
// The integer identifier of an animation parameter or state, made from its name. Game code works out the
// identifiers once (see Settings) and the animation system finds parameters by the same function, so the
// two always agree. It is 32-bit FNV-1a over the name's bytes; being constexpr, identifiers are fixed at
// compile time and need no start-up ordering between files.

#include <cstdint>
#include <string_view>

namespace mh {

constexpr int StringToHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name) {
        hash ^= uint32_t(static_cast<unsigned char>(c));
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

}  // namespace mh
