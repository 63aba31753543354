/*
 * Turns gameplay state into hash values by feeding selected fields to running hashes in a fixed
 * order. GameplayStateHash yields a single number, while GameplayStateFingerprint keeps one hash
 * for each part, so that Differences can name what parted. Both only read the world. The order in
 * which entities, weapons and rooms are visited counts as much as their values. Adding, removing
 * or reordering a hashed field changes the results, and recordings that hold earlier fingerprints
 * then stop matching.
 */
#include "app/StateHash.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "combat/Health.h"
#include "combat/Weapon.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/Room.h"
#include "flow/GameManager.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "player/Player.h"

namespace mh {

namespace {

// Hashes byte by byte in the manner of FNV-1a, XOR first and then multiply, with the product
// wrapping at 64 bits. The order of calls therefore matters.
class Fnv {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            h_ ^= p[i];
            h_ *= 1099511628211ull;
        }
    }
    // Feeds the bytes as they lie in memory, so the result depends on the machine's byte order.
    void U64(uint64_t v) { Bytes(&v, sizeof v); }
    // Takes the bit pattern, not the value: 0 and -0 compare equal as floats but hash differently.
    void F32(float v) { U64(std::bit_cast<uint32_t>(v)); }
    // The length goes in first, so "ab" then "c" cannot run together into the same bytes as "a"
    // then "bc".
    void Text(std::string_view s) {
        U64(s.size());
        Bytes(s.data(), s.size());
    }
    uint64_t value() const { return h_; }

private:
    // A hash that was fed nothing keeps this value, so a part absent from both runs compares as
    // equal.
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

GameplayStateParts GameplayStateFingerprint(const World& world) {
    // The enumerators index h and must stay in the order of kNames: h[3] is reported as
    // "ammunition".
    enum Part { Clock, Positions, HealthPart, Ammunition, Score, Rooms, RandomPart };
    std::array<Fnv, GameplayStateParts::kCount> h;
    h[Clock].U64(world.time().frameCount);
    h[Clock].U64(std::bit_cast<uint64_t>(world.time().time));
    h[Clock].F32(world.time().timeScale);
    world.ForEachEntity([&](const Entity& e) {
        if (!e.activeInHierarchy()) return;
        if (e.GetComponent<Rigidbody2D>() || e.GetComponent<Collider2D>()) {
            h[Positions].Text(e.name());
            Vector3 p = e.transform().position();
            h[Positions].F32(p.x);
            h[Positions].F32(p.y);
            h[Positions].F32(e.transform().rotation());
        }
        // Tested apart from physics, so an active entity with Health but no body or collider still
        // counts.
        if (const Health* health = e.GetComponent<Health>()) {
            h[HealthPart].Text(e.name());
            // Widening through int64_t keeps the sign: -1 becomes 64 set bits.
            h[HealthPart].U64(uint64_t(int64_t(health->currentHealth)));
        }
    });
    if (GameManager* manager = GameManager::Instance()) {
        h[Score].U64(uint64_t(manager->GetGameScore()));
        h[Score].U64(uint64_t(int64_t(manager->GetScoreMultiplier())));
        h[Score].U64(uint64_t(int64_t(manager->gameState)));
        h[Score].U64(uint64_t(int64_t(manager->currentDungeonLevelListIndex)));
        // Without a player the ammunition hash stays at its starting value.
        if (Player* player = manager->GetPlayer())
            for (const Weapon* w : player->weaponList) {
                h[Ammunition].U64(uint64_t(int64_t(w->weaponClipRemainingAmmo)));
                h[Ammunition].U64(uint64_t(int64_t(w->weaponRemainingAmmo)));
                h[Ammunition].U64(w->isWeaponReloading);
                h[Ammunition].F32(w->weaponReloadTimer);
            }
    }
    if (DungeonBuilder* builder = DungeonBuilder::Instance())
        for (const Room& room : builder->dungeonBuilderRoomDictionary) {
            h[Rooms].Text(room.id);
            // Packs three flags into one number: lit and visited but not cleared gives 1 + 2 = 3.
            h[Rooms].U64(uint64_t(room.isLit) | uint64_t(room.isPreviouslyVisited) << 1 |
                         uint64_t(room.isClearedOfEnemies) << 2);
        }
    for (size_t s = 0; s < size_t(RandomStream::Count); ++s) {
        auto stream = RandomStream(s);
        if (IsCosmetic(stream)) continue;
        h[RandomPart].U64(world.random()[stream].StateWord(0));
        h[RandomPart].U64(world.random()[stream].StateWord(1));
    }
    GameplayStateParts parts;
    for (size_t i = 0; i < parts.values.size(); ++i)
        parts.values[i] = h[i].value();
    return parts;
}

std::string GameplayStateParts::Differences(const GameplayStateParts& other) const {
    std::string out;
    for (size_t i = 0; i < kCount; ++i) {
        if (values[i] == other.values[i]) continue;
        if (!out.empty()) out += ", ";
        out += kNames[i];
    }
    return out;
}

}  // namespace mh
