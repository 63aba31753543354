#pragma once
// The dungeon overview map as the game manager drives it: the map action opens it in playingLevel and
// bossStage (while no fade runs and no level title shows) and its release closes it. The map component
// implements this next to its own component base; the manager looks for a live one in the world each time
// the action is pressed or released, and keeps the map state by itself when there is none, so the action
// behaves the same with or without a map in the scene.

namespace mh {

class IDungeonOverviewMap {
public:
    virtual ~IDungeonOverviewMap() = default;
    // previousGameState = gameState, gameState = dungeonOverviewMap, the player's control off, the map
    // shown.
    virtual void DisplayDungeonOverViewMap() = 0;
    // gameState = previousGameState, previousGameState = dungeonOverviewMap, the player's control back,
    // the map hidden.
    virtual void ClearDungeonOverViewMap() = 0;
};

}  // namespace mh
