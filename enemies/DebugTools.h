#pragma once
// The developer's switch for the test tools of the game scene (AStarTest: I, O and P draw a path between
// two cells under the pointer; SpawnTest: T spawns an enemy of the room's table at the spawn cell nearest
// the pointer). Off, the tools switch themselves off when they are created and the keys do nothing;
// `murkhold --debug-tools` turns it on for the run.

namespace mh {

struct DebugTools {
    DebugTools() = delete;
    static inline bool enabled = false;
};

}  // namespace mh
