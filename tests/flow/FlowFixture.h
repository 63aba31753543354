#pragma once
// A small game scene for the game-flow tests: the game manager with the interface template (overlay,
// message, restart and confirm buttons, pause menu), the dungeon builder and the high-score table, played
// by the headless devices at 1/64 s a frame, so seconds add up to whole frames exactly.
//
// The levels are tiny: an entrance, a corridor and one room made from the real templates. The templates
// list their enemies by the real levels' paths, so a level written at such a path (which the scratch folder
// puts in place of the real one) has enemies where the template gives them, and a level at a path of its
// own has none.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/HeadlessBackend.h"
#include "support/TestWorld.h"

namespace mh {

class Entity;
class GameManager;
class Player;

namespace flowtest {

// Levels the fixture writes.
inline constexpr const char* kFightLevel = "data/dungeon/levels/Level1.json";     // a small room with enemies
inline constexpr const char* kBossLevel = "data/dungeon/levels/Level2.json";      // a boss room with enemies
inline constexpr const char* kEmptyLevel = "data/dungeon/levels/FlowEmpty.json";  // nothing to fight
inline constexpr const char* kEmptyLevel2 = "data/dungeon/levels/FlowEmpty2.json";  // nothing to fight
inline constexpr const char* kBrokenLevel = "data/dungeon/levels/FlowBroken.json";  // cannot be built

class FlowTest : public test::WorldTest {
protected:
    static constexpr float kFrame = 1.f / 64;

    FlowTest();

    // Writes the scene with these levels and loads it (before its first frame).
    void LoadGame(const std::vector<std::string>& levels, int firstLevelIndex = 0);

    // The action held or let go from the next frame on.
    void SetAction(std::string_view action, bool down);
    // The action down for one frame, then up for one frame.
    void Press(std::string_view action);
    void Frames(int n) { backend.RunFrames(uint64_t(n)); }
    // Runs frames until done (true) or maxFrames have passed (false).
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 64 * 60);

    std::string Message() const;
    float OverlayAlpha() const;
    bool PlayerHeld() const;
    // An entity of the interface template, by its path below "Flow"; null when there is none.
    Entity* FlowEntity(const char* path);
    bool Shown(const char* path);
    // The player's death, as its health reaching 0 announces it.
    void KillPlayer();
    // Runs until the level title has let go of the player.
    void WaitForTitle();

    HeadlessBackend backend;
    // Each load has a scene of its own (scenes are read once per name).
    std::string sceneName;
    int loads = 0;
    GameManager* gameManager = nullptr;
    Player* player = nullptr;
};

}  // namespace flowtest
}  // namespace mh
