/*
 * Checks how a first visit fades a room from its starting materials to the lit one, and how the
 * camera views switch rooms and their environments on and off. A visit is played by raising the
 * static room-changed event, which starts the fade within the call; frames then carry it to the
 * end. The fade tests compare a room's drawn parts as one list of material pointers. The
 * activation test needs a game manager, a builder that owns the rooms and two cameras before its
 * component starts checking.
 */
#include "rooms/RoomLightingControl.h"

#include <gtest/gtest.h>

#include "core/GameResources.h"
#include "core/StaticEventHandler.h"
#include "dungeon/DungeonBuilder.h"
#include "flow/GameManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/tiles/Tilemap.h"
#include "rooms/ActivateRooms.h"
#include "rooms/Door.h"
#include "rooms/Environment.h"
#include "rooms/InstantiatedRoom.h"
#include "rooms/RoomFixtures.h"

namespace mh {
namespace {

using test::MapPlan;

class RoomLightingTest : public test::RoomTest {
protected:
    // A constructor cannot use gtest's ASSERT macros, so each test begins by asserting that the
    // template loaded.
    RoomLightingTest() {
        MapPlan plan;
        plan.width = plan.height = 12;
        // Every layer is filled with floor except the collision layer, which stays empty so that
        // the room has no solid tiles.
        plan.gid = [](const std::string& tag, int, int) {
            return tag == "collisionTilemap" ? 0u : test::kFloorGid;
        };
        plan.doorways = {{{5, 11}, "north", {3, 11}, 0, 0, "templates/doors/DoorNS.json"}};
        roomTemplate = Template("Lit", plan);
        lit = GameResources::Instance()->litMaterial;
        dimmed = GameResources::Instance()->dimmedMaterial;
    }

    // A placed room with one door and one decoration in its environment.
    Room& LitRoom(Vector2Int lowerBounds) {
        Room& room = PlaceRoom(*roomTemplate, lowerBounds, {true});
        InstantiatedRoom& r = Instantiated(room);
        // Added under the environment entity after the room was initialised, so the fade has to
        // find decorations when the visit happens and not during Initialise.
        Entity* decoration = world.CreateEntity("Banner", r.environmentEntity);
        auto* drawer = decoration->AddComponent<SpriteRenderer>();
        drawer->SetSharedMaterial(dimmed);
        decoration->AddComponent<Environment>()->spriteDrawer = drawer;
        return room;
    }
    // The order is fixed: five tile layers, the decoration, then the door's sprite. Two lists can
    // therefore be compared whole. The room must have a decoration and a door, as both are
    // dereferenced; the collision layer is left out because it is not drawn.
    static std::vector<const Material*> Materials(Room& room) {
        InstantiatedRoom& r = *room.instantiatedRoom.Get();
        return {r.groundTilemap->sharedMaterial(),
                r.decoration1Tilemap->sharedMaterial(),
                r.decoration2Tilemap->sharedMaterial(),
                r.frontTilemap->sharedMaterial(),
                r.minimapTilemap->sharedMaterial(),
                r.environmentEntity->GetComponentInChildren<Environment>()->spriteDrawer->sharedMaterial(),
                r.roomEntity()
                    ->GetComponentInChildren<Door>()
                    ->entity()
                    .GetComponentInChildren<SpriteRenderer>()
                    ->sharedMaterial()};
    }

    const RoomTemplateSO* roomTemplate = nullptr;
    const Material* lit = nullptr;
    const Material* dimmed = nullptr;
};

TEST_F(RoomLightingTest, TheFirstVisitFadesLayersDecorationsAndDoorsTogetherAndOnlyOnce) {
    ASSERT_NE(roomTemplate, nullptr);
    ASSERT_NE(lit, nullptr);
    Room& visited = LitRoom({0, 0});
    Room& other = LitRoom({40, 0});
    // Taken before the event, so that later comparisons show whether the other room changed at
    // all.
    const std::vector<const Material*> before = Materials(other);
    EXPECT_EQ(before[0], dimmed);

    // No frame runs before the checks below, so the call itself must set isLit and put the fading
    // material on every part.
    StaticEventHandler::CallRoomChangedEvent(&visited);
    EXPECT_TRUE(visited.isLit);
    for (const Material* m : Materials(visited)) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->shader(), "Sprites/VariableLit");
        EXPECT_FLOAT_EQ(m->GetFloat("Alpha_Slider"), 0.05f);
    }
    EXPECT_EQ(Materials(other), before) << "another room's lighting is not touched";
    EXPECT_EQ(Instantiated(visited).collisionTilemap->sharedMaterial(), nullptr)
        << "never drawn, never faded";

    // At 60 frames a second this is 0.45 s, and the next check comes at 0.5 s. All parts must turn
    // lit within those three frames, so none may run ahead or lag behind.
    RunFrames(27);
    for (const Material* m : Materials(visited))
        EXPECT_NE(m, lit) << "about half a second";
    RunFrames(3);
    for (const Material* m : Materials(visited))
        EXPECT_EQ(m, lit);

    // Checked without running frames, because a new fade would put its own material in place
    // within the call, as the first visit did.
    StaticEventHandler::CallRoomChangedEvent(&visited);
    for (const Material* m : Materials(visited))
        EXPECT_EQ(m, lit) << "the second visit does not fade again";
    EXPECT_EQ(Materials(other), before);
}

TEST_F(RoomLightingTest, ARoomLeavingTheViewWhileItFadesEndsLit) {
    ASSERT_NE(roomTemplate, nullptr);
    Room& room = LitRoom({0, 0});
    StaticEventHandler::CallRoomChangedEvent(&room);
    RunFrames(5);
    // Five frames leave the fade far from done. No frame follows the switch, so the lit material
    // must come from the deactivation or reactivation itself.
    Instantiated(room).roomEntity()->SetActive(false);
    Instantiated(room).roomEntity()->SetActive(true);
    for (const Material* m : Materials(room))
        EXPECT_EQ(m, lit);
}

TEST_F(RoomLightingTest, ActivationFollowsTheMinimapViewAndTheEnvironmentTheMainView) {
    ASSERT_NE(roomTemplate, nullptr);
    // A square screen makes each view as wide as it is high. With the camera at 0.5 and a half
    // height of 5 the view spans -4.5 … 5.5, which without fractions gives cells -4 … 5; a half
    // height of 20 gives -19 … 20.
    world.screenWidth = world.screenHeight = 1000;
    auto* gameManager = world.CreateEntity("GameManager")->AddComponent<GameManager>();
    gameManager->gameState = GameState::playingLevel;
    Entity* builderEntity = world.CreateEntity("DungeonBuilder");
    auto* builder = builderEntity->AddComponent<DungeonBuilder>();
    // Views: the main camera sees cells (-4, -4) … (5, 5), the minimap camera (-19, -19) … (20, 20).
    Entity* mainCamera = world.CreateEntity("Main Camera");
    mainCamera->SetTag("MainCamera");
    mainCamera->transform().SetPosition({0.5f, 0.5f, -10});
    mainCamera->AddComponent<Camera>()->orthographicSize = 5;
    Entity* miniCamera = world.CreateEntity("Minimap Camera");
    miniCamera->transform().SetPosition({0.5f, 0.5f, -10});
    auto* minimap = miniCamera->AddComponent<Camera>();
    minimap->orthographicSize = 20;

    // The edge cases share just a border cell with the minimap view, and that counts as visible.
    // The last room starts at x = 21, one cell past the view. The room at (7, 7) lies beyond the
    // main view's last cell, 5, so it is active with its environment off.
    struct Case {
        const char* name;
        Vector2Int lowerBounds;  // the rooms are 12 × 12 cells
        bool active;
        bool environment;
    } cases[] = {
        {"in the main view", {0, 0}, true, true},
        {"in the minimap view only", {7, 7}, true, false},
        {"touching the minimap view's left edge", {-30, 0}, true, false},
        {"touching the minimap view's right edge", {20, -30}, true, false},
        {"outside both views", {21, 0}, false, false},
    };
    std::vector<Room*> rooms;
    for (const Case& c : cases) {
        Room& room = LitRoom(c.lowerBounds);
        rooms.push_back(&room);
        // The builder's map owns the level's rooms.
        builder->dungeonBuilderRoomDictionary.Add(std::move(rooms_.back()));
        // The move left an empty pointer behind. The fixture's destructor dereferences every entry
        // of rooms_, so it must not stay there.
        rooms_.pop_back();
        Instantiated(room).roomEntity()->transform().SetParent(&builderEntity->transform());
    }
    // Confirms that the two edge rooms really end and start on the border cells -19 and 20 before
    // the results rely on it.
    ASSERT_EQ(rooms[2]->upperBounds.x, -19);
    ASSERT_EQ(rooms[3]->lowerBounds.x, 20);

    auto* activation = world.CreateEntity("ActivateRooms")->AddComponent<ActivateRooms>();
    activation->miniMapCamera = minimap;
    RunFrames(25);  // the first check runs after half a second
    // 25 frames are about 0.42 s, before the first check, so even the room outside both views is
    // still active. Ten more frames bring the time to about 0.58 s, just past it.
    ASSERT_TRUE(Instantiated(*rooms[4]).roomEntity()->activeSelf());
    RunFrames(10);
    for (size_t i = 0; i < rooms.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        InstantiatedRoom& r = Instantiated(*rooms[i]);
        EXPECT_EQ(r.roomEntity()->activeSelf(), cases[i].active);
        // The environment's own state is compared only for active rooms.
        if (cases[i].active) {
            EXPECT_EQ(r.environmentEntity->activeSelf(), cases[i].environment);
        }
    }

    // While the overview map is shown nothing is switched, however the views move.
    gameManager->gameState = GameState::dungeonOverviewMap;
    // Both views move far from all the rooms, so a check that ran now would switch the active ones
    // off.
    mainCamera->transform().SetPosition({200, 200, -10});
    miniCamera->transform().SetPosition({200, 200, -10});
    RunFrames(60);
    for (size_t i = 0; i < rooms.size(); ++i)
        EXPECT_EQ(Instantiated(*rooms[i]).roomEntity()->activeSelf(), cases[i].active) << cases[i].name;
    gameManager->gameState = GameState::playingLevel;
    // The cameras have not moved since, so the room going inactive now shows that the game state
    // alone had held the switching back.
    RunFrames(60);
    EXPECT_FALSE(Instantiated(*rooms[0]).roomEntity()->activeSelf());
}

}  // namespace
}  // namespace mh
