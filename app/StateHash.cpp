#include "app/StateHash.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "platform/physics/Physics2D.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"

namespace mh {

namespace {

class Fnv {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            h_ ^= p[i];
            h_ *= 1099511628211ull;
        }
    }
    void U64(uint64_t v) { Bytes(&v, sizeof v); }
    void F32(float v) { U64(std::bit_cast<uint32_t>(v)); }
    void Text(std::string_view s) {
        U64(s.size());
        Bytes(s.data(), s.size());
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 1469598103934665603ull;
};

}  // namespace

uint64_t GameplayStateHash(const World& world) {
    Fnv h;
    h.U64(world.time().frameCount);
    h.U64(std::bit_cast<uint64_t>(world.time().time));
    world.ForEachEntity([&](const Entity& e) {
        if (!e.activeInHierarchy()) return;
        if (!e.GetComponent<Rigidbody2D>() && !e.GetComponent<Collider2D>()) return;
        h.Text(e.name());
        Vector3 p = e.transform().position();
        h.F32(p.x);
        h.F32(p.y);
        h.F32(e.transform().rotation());
    });
    for (size_t s = 0; s < size_t(RandomStream::Count); ++s) {
        auto stream = RandomStream(s);
        if (IsCosmetic(stream)) continue;
        h.U64(world.random()[stream].StateWord(0));
        h.U64(world.random()[stream].StateWord(1));
    }
    return h.value();
}

}  // namespace mh
