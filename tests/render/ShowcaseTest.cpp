// The showcase scene headless: the level it builds, what each of its cameras draws, the free camera, the
// overview and the lighting of the rooms the camera comes into.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/FreeCamera.h"
#include "app/Showcase.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/Room.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteBatcher.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/sdl/CameraPasses.h"
#include "platform/tiles/Tilemap.h"
#include "rooms/InstantiatedRoom.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// Each test starts from the Showcase scene one frame in, by which time the level is expected to be
// built. showcase is null if the scene has no such component, so the tests assert on it before
// going further.
class ShowcaseTest : public test::WorldTest {
protected:
    ShowcaseTest() {
        world.screenWidth = 1280;
        world.screenHeight = 720;
        world.LoadScene("Showcase");
        showcase = world.FindObjectOfType<Showcase>();
        RunFrames(1);
    }
    // Passes true to find switched-off objects as well, since the overview camera is off until Tab
    // is held. Gives null when no camera has the name.
    Camera* Named(const char* name) {
        for (Camera* c : world.FindObjectsOfType<Camera>(true))
            if (c->entity().name() == name) return c;
        return nullptr;
    }
    // How many tiles of the room layers with this tag one camera's pass draws.
    size_t TilesDrawnBy(const Camera* camera, const char* tag) {
        SpriteBatcher batcher(SortingLayers::FromAsset());
        for (const CameraPass& pass : PlanCameraPasses(world, batcher, 640, 360)) {
            if (pass.camera != camera) continue;
            // The filter carries the camera's layers and view and takes effect as tiles are added,
            // so it has to be set before the loop. Clear empties the geometry between maps and
            // leaves the filter standing.
            batcher.SetFilter(pass.filter);
            size_t n = 0;
            for (Tilemap* map : world.FindObjectsOfType<Tilemap>()) {
                if (map->tag != tag) continue;
                batcher.Clear();
                batcher.AddTilemap(*map);
                // Each tile drawn is one quad of four vertices, and they can be counted straight
                // after AddTilemap, without a Build.
                n += batcher.vertices().size() / 4;
            }
            return n;
        }
        // Also 0 when the camera has no pass at all, so a 0 means little without a check that the
        // same camera draws something else.
        return 0;
    }
    // What went wrong, for a failed load or build.
    std::string Errors() const {
        std::string all;
        for (const std::string& line : log.Texts(LogLevel::Error))
            all += line + "\n";
        return all;
    }

    Showcase* showcase = nullptr;
};

TEST_F(ShowcaseTest, BuildsTheFirstLevelAndEachCameraDrawsItsOwnLayers) {
    ASSERT_NE(showcase, nullptr) << Errors();
    ASSERT_TRUE(showcase->built()) << Errors();
    DungeonBuilder* builder = DungeonBuilder::Instance();
    ASSERT_GE(builder->dungeonBuilderRoomDictionary.size(), 5u);
    for (Room& room : builder->dungeonBuilderRoomDictionary) {
        ASSERT_NE(room.instantiatedRoom.Get(), nullptr) << room.id;
        EXPECT_GT(room.instantiatedRoom->groundTilemap->tileCount(), 0u) << room.id;
    }

    Camera* main = Named("MainCamera");
    Camera* minimap = Named("MinimapCamera");
    ASSERT_TRUE(main && minimap);
    EXPECT_TRUE(minimap->rendersToTexture());
    EXPECT_GT(TilesDrawnBy(main, "groundTilemap"), 100u) << "the main camera draws the room it is over";
    EXPECT_EQ(TilesDrawnBy(main, "minimapTilemap"), 0u) << "but never the minimap's layer";
    EXPECT_EQ(TilesDrawnBy(main, "collisionTilemap"), 0u) << "nor the collision layer";
    EXPECT_GT(TilesDrawnBy(minimap, "minimapTilemap"), 100u);
    EXPECT_EQ(TilesDrawnBy(minimap, "groundTilemap"), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << Errors();
}

TEST_F(ShowcaseTest, TheCameraStartsOverTheEntranceAndTheFirstRoomsLightUp) {
    ASSERT_TRUE(showcase && showcase->built());
    DungeonBuilder* builder = DungeonBuilder::Instance();
    // The entrance is the first room in the dictionary. Lighting goes by the same order: the first
    // litRoomCount rooms and no others.
    Room& entrance = *builder->dungeonBuilderRoomDictionary.begin();
    EXPECT_EQ(showcase->RoomAt(Named("MainCamera")->transform().position()), &entrance);
    RunFrames(40);  // the fade takes half a second
    int lit = 0, index = 0;
    for (Room& room : builder->dungeonBuilderRoomDictionary) {
        SCOPED_TRACE(room.id);
        bool shouldBeLit = index++ < showcase->litRoomCount;
        EXPECT_EQ(room.isLit, shouldBeLit);
        lit += room.isLit;
    }
    // Catches a dungeon with fewer rooms than litRoomCount, where each room passes the loop above
    // but the total falls short.
    EXPECT_EQ(lit, showcase->litRoomCount);
}

TEST_F(ShowcaseTest, KeysMoveTheCameraAndARoomItComesIntoIsLit) {
    ASSERT_TRUE(showcase && showcase->built());
    DungeonBuilder* builder = DungeonBuilder::Instance();
    Camera* main = Named("MainCamera");
    // A room left dimmed: fly there one key at a time, as a person would.
    Room* target = nullptr;
    // There is no break, so the last dimmed room in the dictionary's order becomes the target.
    for (Room& room : builder->dungeonBuilderRoomDictionary)
        if (!room.isLit) target = &room;
    ASSERT_NE(target, nullptr);
    // upperBounds names the last cell inside the room, so its far edge is one further: cells 0 to
    // 9 have their centre at (0 + 9 + 1) / 2 = 5.
    Vector2 goal{(float(target->lowerBounds.x) + float(target->upperBounds.x) + 1) / 2,
                 (float(target->lowerBounds.y) + float(target->upperBounds.y) + 1) / 2};
    InputState& in = world.input();
    // Stops as soon as the room lights. The cap is 6000 / 60 = 100 seconds of game time, so a
    // camera that gets stuck fails the test instead of hanging it.
    for (int frame = 0; frame < 6000 && !target->isLit; ++frame) {
        Vector3 at = main->transform().position();
        in.BeginFrame();
        // All four keys are set afresh each frame, so a key is let go once its axis is within 0.3
        // of the goal. The gap keeps D and A from taking turns around the centre.
        in.SetKey(Key::D, goal.x > at.x + 0.3f);
        in.SetKey(Key::A, goal.x < at.x - 0.3f);
        in.SetKey(Key::W, goal.y > at.y + 0.3f);
        in.SetKey(Key::S, goal.y < at.y - 0.3f);
        world.Tick(1.f / 60);
    }
    EXPECT_TRUE(target->isLit) << "coming into a room lights it";
    EXPECT_EQ(showcase->RoomAt(main->transform().position()), target);
    // The minimap camera follows.
    Vector3 m = Named("MinimapCamera")->transform().position(), c = main->transform().position();
    EXPECT_NEAR(m.x, c.x, 1e-3f);
    EXPECT_NEAR(m.y, c.y, 1e-3f);
}

TEST_F(ShowcaseTest, HoldingTabSwapsInTheOverviewFramingTheWholeDungeon) {
    ASSERT_TRUE(showcase && showcase->built());
    Camera* main = Named("MainCamera");
    Camera* overview = Named("OverviewCamera");
    ASSERT_TRUE(main && overview);
    EXPECT_FALSE(overview->isActiveAndEnabled());
    InputState& in = world.input();
    in.SetKey(Key::Tab, true);
    RunFrames(1);
    EXPECT_TRUE(overview->isActiveAndEnabled());
    EXPECT_FALSE(main->isActiveAndEnabled());
    EXPECT_FALSE(showcase->minimapView->activeInHierarchy());
    Rect view = overview->ViewRect();
    for (Room& room : DungeonBuilder::Instance()->dungeonBuilderRoomDictionary) {
        SCOPED_TRACE(room.id);
        EXPECT_GE(float(room.lowerBounds.x), view.x);
        EXPECT_GE(float(room.lowerBounds.y), view.y);
        // The last cell's far edge is its bound + 1. Without the 1, a view that cuts off the right
        // column or the top row could pass.
        EXPECT_LE(float(room.upperBounds.x + 1), view.xMax());
        EXPECT_LE(float(room.upperBounds.y + 1), view.yMax());
    }
    // Letting go must undo all three changes: overview off, main camera on, minimap back.
    in.SetKey(Key::Tab, false);
    RunFrames(1);
    EXPECT_FALSE(overview->isActiveAndEnabled());
    EXPECT_TRUE(main->isActiveAndEnabled());
    EXPECT_TRUE(showcase->minimapView->activeInHierarchy());
}

TEST_F(ShowcaseTest, DragsCarryTheWorldAlongAndZoomKeepsToWholeSteps) {
    ASSERT_TRUE(showcase && showcase->built());
    Camera* main = Named("MainCamera");
    auto* free = main->GetComponent<FreeCamera>();
    Vector3 before = main->transform().position();
    // 1280 × 720 pixels over 22.5 units: 32 pixels a unit. A drag 64 pixels right moves the camera 2 left.
    free->Drag({600, 300}, {664, 300});
    EXPECT_NEAR(main->transform().position().x, before.x - 2, 1e-4f);
    EXPECT_NEAR(main->transform().position().y, before.y, 1e-4f);

    float base = main->orthographicSize;
    struct Step {
        int steps;
        float size;
    } steps[] = {{1, base / 2}, {1, base / 2}, {-1, base}, {-1, base * 2}, {-1, base * 4}, {-1, base * 4}};
    // The rows build on one another, each starting from the size the last one left. Zooming in
    // stops at half the base size and zooming out at four times, where the repeated rows stay put.
    for (const Step& s : steps) {
        free->Zoom(s.steps);
        EXPECT_FLOAT_EQ(main->orthographicSize, s.size);
    }
}

}  // namespace
}  // namespace mh
