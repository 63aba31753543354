// The overview map: the states it opens and closes from, what it shows, its fit to the dungeon, and the
// move into a clicked room (which rooms qualify, where the player lands, one move per click, the fade and
// the player's control), with clicks on the interface left alone. And the minimap following the player.

#include <gtest/gtest.h>

#include <cmath>

#include "core/HelperUtilities.h"
#include "core/StaticEventHandler.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/Room.h"
#include "flow/GameManager.h"
#include "maps/MapFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraFollow.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"
#include "platform/ui/RectTransform.h"
#include "player/Player.h"
#include "player/PlayerDetailsSO.h"
#include "rooms/InstantiatedRoom.h"
#include "ui/DungeonMap.h"
#include "ui/Minimap.h"

namespace mh::maptest {
namespace {

// Counts the room changes announced while it is enabled.
class RoomChangeCounter : public Component {
public:
    int count = 0;
    void OnEnable() override {
        StaticEventHandler::OnRoomChanged.Subscribe(this,
                                                    &RoomChangeCounter::StaticEventHandler_OnRoomChanged);
    }
    void OnDisable() override {
        StaticEventHandler::OnRoomChanged.Unsubscribe(this,
                                                      &RoomChangeCounter::StaticEventHandler_OnRoomChanged);
    }
    void StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& /*args*/) { ++count; }
};

Entity& RoomEntity(const Room& room) {
    InstantiatedRoom* instantiatedRoom = room.instantiatedRoom.Get();
    return instantiatedRoom->roomEntity() ? *instantiatedRoom->roomEntity() : instantiatedRoom->entity();
}

class DungeonMapTest : public MapTest {
protected:
    void Open() {
        SetAction("map", true);
        Frames(1);
        ASSERT_EQ(gameManager->gameState, GameState::dungeonOverviewMap);
    }
    void Close() {
        SetAction("map", false);
        Frames(1);
    }
    bool OverviewShown() const { return map->dungeonMapCamera->entity().activeInHierarchy(); }
    bool MainShown() const { return map->cameraMain->entity().activeInHierarchy(); }
    bool MinimapShown() const { return map->minimapUI->activeInHierarchy(); }
    // Runs until a move has ended (true) or a second and a half has passed.
    bool WaitForMove() {
        return RunUntil([&] { return !map->isMovingPlayer(); }, 96);
    }
};

TEST_F(DungeonMapTest, OpensAndClosesOnlyFromTheStatesThatMayShowIt) {
    LoadGame();
    EXPECT_FALSE(OverviewShown());
    EXPECT_TRUE(MainShown());
    EXPECT_TRUE(MinimapShown());

    // A room far from the view, switched off by room activation, is shown with the whole dungeon.
    RoomEntity(*SmallRoom()).SetActive(false);
    Open();
    EXPECT_EQ(gameManager->previousGameState, GameState::playingLevel);
    EXPECT_TRUE(map->isShown());
    EXPECT_TRUE(PlayerHeld());
    EXPECT_TRUE(OverviewShown());
    EXPECT_FALSE(MainShown());
    EXPECT_FALSE(MinimapShown());
    for (Room& room : DungeonBuilder::Instance()->dungeonBuilderRoomDictionary)
        EXPECT_TRUE(RoomEntity(room).activeInHierarchy()) << room.id;

    // Opening again over the open map keeps the state to return to.
    map->DisplayDungeonOverViewMap();
    EXPECT_EQ(gameManager->previousGameState, GameState::playingLevel);

    Close();
    EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
    EXPECT_EQ(gameManager->previousGameState, GameState::dungeonOverviewMap);
    EXPECT_FALSE(map->isShown());
    EXPECT_FALSE(PlayerHeld());
    EXPECT_FALSE(OverviewShown());
    EXPECT_TRUE(MainShown());
    EXPECT_TRUE(MinimapShown());
    // The rooms stay as the map left them; room activation takes over.
    EXPECT_TRUE(RoomEntity(*SmallRoom()).activeInHierarchy());

    // A second close finds the map closed and leaves the state alone.
    map->ClearDungeonOverViewMap();
    EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
    EXPECT_EQ(gameManager->previousGameState, GameState::dungeonOverviewMap);

    // The boss stage may show it too and gets its state back.
    gameManager->gameState = GameState::bossStage;
    map->DisplayDungeonOverViewMap();
    EXPECT_EQ(gameManager->gameState, GameState::dungeonOverviewMap);
    map->ClearDungeonOverViewMap();
    EXPECT_EQ(gameManager->gameState, GameState::bossStage);

    // Not while a fade runs, and nowhere else, whoever asks.
    gameManager->StartRoutine(gameManager->Fade(0, 0, 1, GameManager::kBlack));
    map->DisplayDungeonOverViewMap();
    EXPECT_EQ(gameManager->gameState, GameState::bossStage);
    ASSERT_TRUE(RunUntil([&] { return !gameManager->isFading; }));
    for (GameState state : {GameState::engagingEnemies, GameState::engagingBoss, GameState::gamePaused,
                            GameState::levelCompleted, GameState::gameLost, GameState::restartGame}) {
        SCOPED_TRACE(int(state));
        gameManager->gameState = state;
        gameManager->previousGameState = GameState::playingLevel;
        map->DisplayDungeonOverViewMap();
        EXPECT_EQ(gameManager->gameState, state);
        EXPECT_EQ(gameManager->previousGameState, GameState::playingLevel);
        EXPECT_FALSE(OverviewShown());
    }
}

TEST_F(DungeonMapTest, TheOverviewFramesEveryRoomOfTheDungeon) {
    LoadGame();
    const RoomDictionary& rooms = DungeonBuilder::Instance()->dungeonBuilderRoomDictionary;
    std::optional<Rect> bounds = DungeonMap::DungeonBounds(rooms);
    ASSERT_TRUE(bounds.has_value());
    // The column of rooms: the bounds reach from the lowest to the highest cell, the far side included.
    int lowX = 1 << 30, lowY = 1 << 30, highX = -(1 << 30), highY = -(1 << 30);
    for (const Room& room : rooms) {
        lowX = std::min(lowX, room.lowerBounds.x);
        lowY = std::min(lowY, room.lowerBounds.y);
        highX = std::max(highX, room.upperBounds.x);
        highY = std::max(highY, room.upperBounds.y);
    }
    EXPECT_FLOAT_EQ(bounds->x, float(lowX));
    EXPECT_FLOAT_EQ(bounds->y, float(lowY));
    EXPECT_FLOAT_EQ(bounds->width, float(highX - lowX + 1));
    EXPECT_FLOAT_EQ(bounds->height, float(highY - lowY + 1));
    EXPECT_FALSE(DungeonMap::DungeonBounds(RoomDictionary{}).has_value());

    Open();
    const Camera& camera = *map->dungeonMapCamera;
    const Rect area = map->mapArea;
    const float padding = map->boundsPadding;
    ASSERT_LT(area.height, 1.f);
    // The dungeon's centre is the area's centre, and the padded bounds fill the area along one axis.
    const Vector3 centre =
        camera.WorldToViewportPoint({bounds->x + bounds->width * 0.5f, bounds->y + bounds->height * 0.5f, 0});
    EXPECT_NEAR(centre.x, area.x + area.width * 0.5f, 1e-4f);
    EXPECT_NEAR(centre.y, area.y + area.height * 0.5f, 1e-4f);
    const Vector3 low = camera.WorldToViewportPoint({bounds->x - padding, bounds->y - padding, 0});
    const Vector3 high = camera.WorldToViewportPoint(
        {bounds->x + bounds->width + padding, bounds->y + bounds->height + padding, 0});
    const bool fillsHeight = std::abs((high.y - low.y) - area.height) < 1e-4f;
    const bool fillsWidth = std::abs((high.x - low.x) - area.width) < 1e-4f;
    EXPECT_TRUE(fillsHeight || fillsWidth);
    // Every room's corners stand inside the area.
    for (const Room& room : rooms) {
        for (Vector3 corner : {Vector3{float(room.lowerBounds.x), float(room.lowerBounds.y), 0},
                               Vector3{float(room.upperBounds.x + 1), float(room.upperBounds.y + 1), 0}}) {
            Vector3 viewport = camera.WorldToViewportPoint(corner);
            EXPECT_GT(viewport.x, area.x) << room.id;
            EXPECT_LT(viewport.x, area.x + area.width) << room.id;
            EXPECT_GT(viewport.y, area.y) << room.id;
            EXPECT_LT(viewport.y, area.y + area.height) << room.id;
        }
    }
}

TEST_F(DungeonMapTest, OnlyAClickOnAClearedVisitedRoomMovesThePlayer) {
    struct Case {
        const char* name;
        bool entrance;  // the room clicked is the one the player is in, else the small room
        bool cleared;
        bool visited;
        bool mapOpen;
        bool elsewhere;  // the click lands far from every room
        bool moves;
    };
    const Case cases[] = {
        {"cleared and visited", false, true, true, true, false, true},
        {"the room the player is in", true, true, false, true, false, true},
        {"enemies left", false, false, true, true, false, false},
        {"never visited", false, true, false, true, false, false},
        {"empty space", false, true, true, true, true, false},
        {"map closed", false, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadGame();
        Room& target = c.entrance ? *Entrance() : *SmallRoom();
        ASSERT_EQ(gameManager->GetCurrentRoom(), Entrance());
        target.isClearedOfEnemies = c.cleared;
        target.isPreviouslyVisited = c.visited;
        Room* startRoom = gameManager->GetCurrentRoom();
        const Vector3 start = PlayerPosition();
        // Where the room would be on the overview, taken with the map open; the closed map's click lands
        // on the same screen point.
        Open();
        const Vector2 roomPoint = Middle(target) + Vector2{1.3f, 0.6f};
        const Vector2 world = c.elsewhere ? Vector2{roomPoint.x + 500, roomPoint.y} : roomPoint;
        const Vector2 screen = OverviewScreenPoint(world);
        if (!c.mapOpen) Close();

        ClickScreen(screen, c.mapOpen);
        Frames(2);
        if (!c.moves) {
            EXPECT_FALSE(map->isMovingPlayer());
            EXPECT_EQ(gameManager->GetCurrentRoom(), startRoom);
            EXPECT_EQ(PlayerPosition(), start);
            EXPECT_EQ(OverlayAlpha(), 0.f);
            EXPECT_EQ(gameManager->gameState,
                      c.mapOpen ? GameState::dungeonOverviewMap : GameState::playingLevel);
            continue;
        }
        // Black at once, the map closed, the player in the room and held while the screen comes back.
        ASSERT_TRUE(map->isMovingPlayer());
        EXPECT_EQ(gameManager->GetCurrentRoom(), &target);
        EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
        EXPECT_EQ(gameManager->previousGameState, GameState::dungeonOverviewMap);
        EXPECT_FALSE(OverviewShown());
        EXPECT_TRUE(MainShown());
        EXPECT_TRUE(MinimapShown());
        EXPECT_GT(OverlayAlpha(), 0.9f);
        EXPECT_TRUE(PlayerHeld());
        const Vector3 expected = HelperUtilities::GetSpawnPositionNearestToPlayer(
            {world.x, world.y, 0}, target.instantiatedRoom->grid, target.spawnPositionArray);
        ASSERT_FALSE(target.spawnPositionArray.empty());
        EXPECT_EQ(PlayerPosition(), expected);
        Frames(32);
        EXPECT_TRUE(PlayerHeld());
        EXPECT_GT(OverlayAlpha(), 0.f);
        // The screen comes back with the main camera on the player already.
        EXPECT_NEAR(map->cameraMain->transform().position().x, expected.x, 1e-3f);
        EXPECT_NEAR(map->cameraMain->transform().position().y, expected.y, 1e-3f);
        ASSERT_TRUE(WaitForMove());
        EXPECT_FALSE(PlayerHeld());
        EXPECT_EQ(OverlayAlpha(), 0.f);
        EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
        EXPECT_EQ(gameManager->previousGameState, GameState::dungeonOverviewMap);
    }
}

TEST_F(DungeonMapTest, ACorridorWithoutSpawnCellsPutsThePlayerOnItsMiddleFloorCell) {
    LoadGame();
    Room& corridor = *Corridor();
    ASSERT_TRUE(corridor.spawnPositionArray.empty());
    ASSERT_TRUE(corridor.isClearedOfEnemies);
    corridor.isPreviouslyVisited = true;
    Open();
    ClickScreen(OverviewScreenPoint(Middle(corridor)));
    Frames(2);
    ASSERT_TRUE(map->isMovingPlayer());
    EXPECT_EQ(gameManager->GetCurrentRoom(), &corridor);

    // A cell's centre inside the corridor, on floor the room's grids leave open, next to its middle.
    const Vector3 position = PlayerPosition();
    const InstantiatedRoom& room = *corridor.instantiatedRoom.Get();
    const Vector3Int cell = room.grid->WorldToCell(position);
    const int x = cell.x - corridor.templateLowerBounds.x, y = cell.y - corridor.templateLowerBounds.y;
    ASSERT_TRUE(room.IsInGrid(x, y)) << position.x << ", " << position.y;
    EXPECT_NE(room.aStarMovementPenalty[room.GridIndex(x, y)], 0);
    EXPECT_NE(room.aStarItemObstacles[room.GridIndex(x, y)], 0);
    EXPECT_FLOAT_EQ(position.x - std::floor(position.x), 0.5f);
    EXPECT_FLOAT_EQ(position.y - std::floor(position.y), 0.5f);
    EXPECT_LE(Vector2::Distance(position.xy(), Middle(corridor)), 1.f);
    ASSERT_TRUE(WaitForMove());
    EXPECT_FALSE(PlayerHeld());

    // Without any open cell the middle of the room's bounds is left.
    std::vector<int> penalty = room.aStarMovementPenalty;
    corridor.instantiatedRoom->aStarMovementPenalty.assign(penalty.size(), 0);
    const Vector3 middle = DungeonMap::PlayerPositionInRoom(corridor, {0, 0, 0});
    EXPECT_EQ(middle.xy(), Middle(corridor));
    corridor.instantiatedRoom->aStarMovementPenalty = penalty;
}

TEST_F(DungeonMapTest, AClickNearADoorwayMovesOnceAndTheMapStateEnds) {
    LoadGame();
    Room& entrance = *Entrance();
    Room& corridor = *Corridor();
    entrance.isPreviouslyVisited = corridor.isPreviouslyVisited = true;
    ASSERT_TRUE(entrance.isClearedOfEnemies && corridor.isClearedOfEnemies);
    // Both triggers reach the shared edge, so a click just inside the corridor is within a unit of both.
    GrowTrigger(entrance);
    GrowTrigger(corridor);
    const bool corridorAbove = corridor.lowerBounds.y > entrance.upperBounds.y;
    const float edge = corridorAbove ? float(corridor.lowerBounds.y) : float(corridor.upperBounds.y + 1);
    const Vector2 click{Middle(corridor).x, edge + (corridorAbove ? 0.25f : -0.25f)};

    RoomChangeCounter* counter = world.CreateEntity("Counter")->AddComponent<RoomChangeCounter>();
    Open();
    EXPECT_EQ(map->GetRoomClicked({click.x, click.y, 0}), &corridor);
    ClickScreen(OverviewScreenPoint(click));
    Frames(2);
    ASSERT_TRUE(map->isMovingPlayer());
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(gameManager->GetCurrentRoom(), &corridor);
    const Vector3 landed = PlayerPosition();

    // Clicks while the move runs are ignored, and letting go of the action changes nothing.
    ClickScreen(OverviewScreenPoint(Middle(entrance)));
    Frames(2);
    SetAction("map", false);
    Frames(1);
    EXPECT_EQ(counter->count, 1);
    ASSERT_TRUE(WaitForMove());
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(PlayerPosition(), landed);
    EXPECT_EQ(gameManager->gameState, GameState::playingLevel);
    EXPECT_EQ(gameManager->previousGameState, GameState::dungeonOverviewMap);
    EXPECT_FALSE(PlayerHeld());

    // The map opens again afterwards.
    Open();
    EXPECT_EQ(gameManager->previousGameState, GameState::playingLevel);
}

TEST_F(DungeonMapTest, PressesOnTheInterfaceAreNotRoomClicks) {
    LoadGame();
    Room& target = *SmallRoom();
    target.isClearedOfEnemies = target.isPreviouslyVisited = true;
    Open();
    const Vector2 covered = OverviewScreenPoint(Middle(target));
    // The button that catches pointers stands over the room's middle.
    auto* button = SceneEntity("Buttons/Button")->GetComponent<RectTransform>();
    button->SetScreenPosition(covered);
    Frames(1);

    ClickScreen(covered);
    Frames(2);
    EXPECT_FALSE(map->isMovingPlayer());
    TapScreen(covered);
    Frames(2);
    EXPECT_FALSE(map->isMovingPlayer());
    EXPECT_EQ(gameManager->gameState, GameState::dungeonOverviewMap);

    // A tap on the room beside the button is a click on the room.
    const Vector2 open = OverviewScreenPoint(Middle(target) + Vector2{0, 2.5f});
    ASSERT_GT(Vector2::Distance(open, covered), 24.f);
    TapScreen(open);
    Frames(2);
    EXPECT_TRUE(map->isMovingPlayer());
    EXPECT_EQ(gameManager->GetCurrentRoom(), &target);
}

TEST_F(DungeonMapTest, TheMinimapFollowsThePlayerWithTheCharactersIcon) {
    LoadGame();
    Entity* icon = minimap->miniMapPlayer;
    ASSERT_NE(icon, nullptr);
    const PlayerDetailsSO* details = player->playerDetails;
    ASSERT_NE(details, nullptr);
    ASSERT_NE(details->playerMiniMapIcon, nullptr);
    EXPECT_EQ(icon->GetComponent<SpriteRenderer>()->sprite, details->playerMiniMapIcon);
    EXPECT_EQ(minimap->playerTarget(), &player->transform());

    // The scene's minimap camera follows the player (not the main camera it names) and so does the icon.
    CameraFollow* rig = minimap->cameraFollow();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->follow(), &player->entity());
    player->transform().SetPosition(PlayerPosition() + Vector3{2, 1, 0});
    Frames(1);
    EXPECT_EQ(icon->transform().position().xy(), PlayerPosition().xy());
    EXPECT_EQ(rig->transform().position().xy(), PlayerPosition().xy());
}

}  // namespace
}  // namespace mh::maptest
