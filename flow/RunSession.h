#pragma once
// What the program tells the game about the run it starts, beyond its seed, and what the game tells the
// program back: whether it is the day's run (marked in the score entry), the saved point it continues
// from (marked too), and each new save point as the game reaches it (the start of every level and every
// room cleared), for the program to keep. One run plays at a time, so these are the process's own.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Random.h"

namespace mh {

struct RunSavedWeapon {
    std::string weapon;  // the weapon's asset path
    int clip = 0;        // shots left in the clip
    int total = 0;       // everything left, the clip's shots included (below 0 for endless ammunition)
};

// A point a run can go on from: the level's start as it was (its random streams before the build, so the
// same level is built again), and what the player had then or has now, with the rooms cleared so far.
struct RunSavePoint {
    uint64_t seed = 0;
    uint32_t contentVersion = 0;
    int level = 0;  // index in the game's level list
    int64_t score = 0;
    int multiplier = 1;
    int health = 0;
    std::vector<RunSavedWeapon> weapons;  // in list order
    int activeWeapon = 1;                 // place in the list, from 1
    std::vector<std::string> clearedRooms;
    std::array<uint64_t, 2 * size_t(RandomStream::Count)> streams{};
    bool daily = false;
};

class RunSession {
public:
    // The day's run: its score entry says so.
    static inline bool daily = false;
    // Taken by the next game that starts: it begins from this point rather than the first level.
    static inline std::optional<RunSavePoint> continueFrom;
    // Called with every save point the game reaches.
    static inline std::function<void(const RunSavePoint&)> onSavePoint;
    // The game ended (won or lost): the saved point no longer stands.
    static inline std::function<void()> onRunOver;

    // The level text of a score entry, with the run's marks in front, where the table's column never
    // cuts them off ("DAILY CONTINUED LEVEL 3 - THE ASHEN DEEP").
    static std::string MarkLevelText(std::string levelText, bool daily, bool continued) {
        if (continued) levelText = "CONTINUED " + levelText;
        if (daily) levelText = "DAILY " + levelText;
        return levelText;
    }
};

}  // namespace mh
