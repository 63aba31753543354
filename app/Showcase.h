#pragma once
// The showcase: the scene the window opens on when no other is named ("Showcase", also `--showcase`). It
// builds a level of the first dungeon with the game's own builder (seeded by the command line's seed),
// lights the entrance and the rooms placed right after it, and leaves the rest dimmed, though not black,
// so the whole level can be seen; a room the camera's centre comes into is lit the way the player would
// light it, through a room change. A free camera looks around, the minimap camera follows it into a
// corner of the screen, and holding Tab (or a pad's Back) swaps the view for the overview camera framing
// the whole dungeon.
//
//   { "type": "Showcase", "fields": { "dungeonLevel": "data/dungeon/levels/Level1.json",
//     "freeCamera": "MainCamera#FreeCamera", "minimapCamera": "MinimapCamera#Camera",
//     "overviewCamera": "OverviewCamera#Camera", "minimapView": "Interface/Minimap",
//     "litRoomCount": 4, "dimmedBrightness": 0.4 } }

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class Camera;
class ComponentRegistry;
class DungeonBuilder;
class Entity;
class FreeCamera;
struct DungeonLevelSO;
struct Room;

class Showcase : public Component {
public:
    const DungeonLevelSO* dungeonLevel = nullptr;
    FreeCamera* freeCamera = nullptr;
    Camera* minimapCamera = nullptr;
    Camera* overviewCamera = nullptr;
    // The minimap's frame on the interface, hidden while the overview shows.
    Entity* minimapView = nullptr;
    // Rooms lit from the start: the entrance and the next ones the builder placed (its neighbours first).
    int litRoomCount = 4;
    // How bright a room not lit yet is drawn (the dimmed material's "Alpha_Slider"; 0 is black, as in play).
    float dimmedBrightness = 0.4f;

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    bool built() const { return built_; }
    bool overviewShown() const { return overviewShown_; }
    // The placed room whose cells hold a world point, or null.
    Room* RoomAt(Vector3 world) const;

private:
    void ShowOverview(bool show);
    bool built_ = false;
    bool overviewShown_ = false;
};

// Registers Showcase and FreeCamera.
void RegisterShowcaseTypes(ComponentRegistry& registry);

}  // namespace mh
