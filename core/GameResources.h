#pragma once
// The shared authored references (templates, materials, icons, ...) every part of the game reads, kept on
// the stored object "GameResources" (assets/resources/GameResources.json). Loaded on first use and shared
// by every scene of a World; a new World loads its own copy.

#include "platform/Component.h"
#include "platform/Object.h"

namespace mh {

class Prefab;
class Material;
struct Sprite;

class GameResources : public Component {
public:
    // The shared record, or null (logged) when "resources/GameResources.json" is missing or damaged.
    static GameResources* Instance();

    void Fields(FieldVisitor& v) override;

    // Character selection (the carousel entry).
    const Prefab* playerSelectionPrefab = nullptr;
    // Lighting: rooms are built dimmed and lit on their first visit; chests and the path test tool draw lit.
    const Material* dimmedMaterial = nullptr;
    const Material* litMaterial = nullptr;
    // Interface and item templates.
    const Prefab* heartPrefab = nullptr;
    const Prefab* ammoIconPrefab = nullptr;
    const Prefab* scorePrefab = nullptr;
    const Prefab* chestItemPrefab = nullptr;
    // Chest item icons.
    const Sprite* heartIcon = nullptr;
    const Sprite* bulletIcon = nullptr;
    // The skull shown on the minimap at the boss room's doors.
    const Prefab* minimapSkullPrefab = nullptr;

private:
    static inline Weak<GameResources> instance_;
};

}  // namespace mh
